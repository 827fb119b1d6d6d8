// What ShowProbe reports about its window, as bits of its exit code.
#pragma once

namespace showstate {
constexpr unsigned visible = 1, minimized = 2, maximized = 4, active = 8;
}
