/*
 * Combines rectangles by their edges; a union ignores an empty operand instead of stretching to
 * reach it.
 */
#include "Platform.h"

#include <algorithm>

namespace plat {

Rect Union(const Rect& a, const Rect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Without this, disjoint inputs would return crossed edges.
    return r.Empty() ? Rect{} : r;
}

}  // namespace plat
