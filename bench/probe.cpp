// Starts one program on the X display and measures, from outside and from
// the pixels on screen, what its user waits for: the first complete frame,
// the peak memory, the processor time spent while nothing happens, and how
// fast the button under a moved pointer grows.
//
//   probe [options] -- program [argument...]
//
// Pixel checks are relative to the program's window and read "X,Y=RRGGBB"
// (that pixel) or "X,Y,W,H=RRGGBB" (some pixel of that area), each colour
// channel within the tolerance ("~N" after the colour, 24 unless given).
// A hover is a jump of the pointer from --hover-from (or the screen's corner)
// to --hover, timed until the --hovered checks hold.
//
// The figures go to standard output as one line of key=value pairs; --clock
// adds the start and the first frame on CLOCK_MONOTONIC (start_ns, frame_ns),
// where the cold-medium block's drive model writes down what it served.
#include "PixelFormat.h"
#include "XResource.h"

#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Check {
    int x = 0, y = 0, width = 1, height = 1;
    int red = 0, green = 0, blue = 0;
    int tolerance = 24;
};

std::optional<Check> ParseCheck(const std::string& text) {
    Check c;
    unsigned colour = 0;
    int tolerance = -1, used = 0;
    const char* s = text.c_str();
    if (std::sscanf(s, "%d,%d,%d,%d=%6x%n", &c.x, &c.y, &c.width, &c.height, &colour, &used) == 5 ||
        std::sscanf(s, "%d,%d=%6x%n", &c.x, &c.y, &colour, &used) == 3) {
        if (s[used] == '~' && std::sscanf(s + used + 1, "%d", &tolerance) == 1) c.tolerance = tolerance;
        else if (s[used] != '\0') return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (c.width < 1 || c.height < 1) return std::nullopt;
    c.red = int(colour >> 16) & 0xFF;
    c.green = int(colour >> 8) & 0xFF;
    c.blue = int(colour) & 0xFF;
    return c;
}

struct Options {
    int minWidth = 1, minHeight = 1;
    std::vector<Check> frame;
    double timeoutSeconds = 30;
    double settleSeconds = 1;
    double idleSeconds = 0;
    std::optional<std::pair<int, int>> hoverAt;
    std::optional<std::pair<int, int>> hoverFrom;  // else the screen's corner
    std::vector<Check> hovered;
    int hovers = 1;
    bool memory = true;
    bool clock = false;
    std::string log = "/dev/null";
    std::vector<std::string> command;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: probe [--window WxH] --frame CHECK... [--timeout S] [--settle S] [--idle S]\n"
                 "             [--hover X,Y --hovered CHECK... [--hover-from X,Y] [--hovers N]]\n"
                 "             [--no-memory] [--clock] [--log FILE]\n"
                 "             -- program [argument...]\n");
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    int i = 1;
    auto value = [&](const char* name) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "probe: %s needs a value\n", name);
            return nullptr;
        }
        return argv[++i];
    };
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        const char* v = nullptr;
        if (arg == "--") {
            o.command.assign(argv + i + 1, argv + argc);
            break;
        }
        if (arg == "--no-memory") {
            o.memory = false;
            continue;
        }
        if (arg == "--clock") {
            o.clock = true;
            continue;
        }
        if (!(v = value(arg.c_str()))) return std::nullopt;
        if (arg == "--window") {
            if (std::sscanf(v, "%dx%d", &o.minWidth, &o.minHeight) != 2) return std::nullopt;
        } else if (arg == "--frame" || arg == "--hovered") {
            auto check = ParseCheck(v);
            if (!check) {
                std::fprintf(stderr, "probe: bad pixel check '%s'\n", v);
                return std::nullopt;
            }
            (arg == "--frame" ? o.frame : o.hovered).push_back(*check);
        } else if (arg == "--hover" || arg == "--hover-from") {
            int x = 0, y = 0;
            if (std::sscanf(v, "%d,%d", &x, &y) != 2) return std::nullopt;
            if (arg == "--hover") o.hoverAt = std::make_pair(x, y);
            else o.hoverFrom = std::make_pair(x, y);
        } else if (arg == "--timeout") {
            o.timeoutSeconds = std::atof(v);
        } else if (arg == "--settle") {
            o.settleSeconds = std::atof(v);
        } else if (arg == "--idle") {
            o.idleSeconds = std::atof(v);
        } else if (arg == "--hovers") {
            o.hovers = std::max(1, std::atoi(v));
        } else if (arg == "--log") {
            o.log = v;
        } else {
            std::fprintf(stderr, "probe: unknown option %s\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (o.command.empty() || o.frame.empty() || (o.hoverAt && o.hovered.empty())) return std::nullopt;
    return o;
}

// The started program; whatever happens to the probe, it does not outlive it.
class Child {
public:
    bool Start(const std::vector<std::string>& command, const std::string& log) {
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // Its own process group, so the helpers it starts end with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        int error = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            std::fprintf(stderr, "probe: cannot start %s: %s\n", argv[0], std::strerror(error));
            pid_ = -1;
        }
        return pid_ > 0;
    }

    pid_t pid() const { return pid_; }

    bool Exited() {
        if (pid_ <= 0) return true;
        if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        for (int i = 0; i < 300 && !Exited(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    ~Child() { Stop(); }

private:
    pid_t pid_ = -1;
};

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

struct Geometry {
    Window window = None;
    int x = 0, y = 0, width = 0, height = 0;
};

class ScreenWatch {
public:
    bool Open() {
        display_.reset(XOpenDisplay(nullptr));
        if (!display_) return false;
        Display* d = display_.get();
        root_ = DefaultRootWindow(d);
        Visual* visual = DefaultVisual(d, DefaultScreen(d));
        if (visual->c_class != TrueColor) return false;
        pixels_ = plat::PixelFormat(visual->red_mask, visual->green_mask, visual->blue_mask);
        if (!ReadPixelFormat(d)) return false;
        width_ = DisplayWidth(d, DefaultScreen(d));
        height_ = DisplayHeight(d, DefaultScreen(d));
        XSelectInput(d, root_, SubstructureNotifyMask);
        XSync(d, False);
        return true;
    }

    // How the server lays out the root's pixels in the images it sends:
    // whole bytes per pixel only, as every TrueColor screen of today has.
    bool ReadPixelFormat(Display* d) {
        const int depth = DefaultDepth(d, DefaultScreen(d));
        int count = 0;
        std::unique_ptr<XPixmapFormatValues, plat::x11::XFreeDeleter> formats(XListPixmapFormats(d, &count));
        for (int i = 0; formats && i < count; ++i) {
            const XPixmapFormatValues& f = formats.get()[i];
            if (f.depth != depth || f.bits_per_pixel % 8 || f.bits_per_pixel > 32) continue;
            bitsPerPixel_ = f.bits_per_pixel;
            scanlinePad_ = f.scanline_pad;
            lsbFirst_ = ImageByteOrder(d) == LSBFirst;
            return true;
        }
        return false;
    }

    Display* display() const { return display_.get(); }
    int fd() const { return ConnectionNumber(display_.get()); }

    void MovePointer(int x, int y) {
        XWarpPointer(display(), None, root_, 0, 0, 0, 0, x, y);
        XFlush(display());
    }

    // The program's window is the top-level window mapped last that is at
    // least this large.
    void WatchWindowsOf(int minWidth, int minHeight) {
        minWidth_ = minWidth;
        minHeight_ = minHeight;
    }

    // Follows the top-level windows being mapped, moved and taken away.
    void TrackWindows() {
        while (XPending(display())) {
            XEvent e;
            XNextEvent(display(), &e);
            switch (e.type) {
                case MapNotify: {
                    XWindowAttributes a;
                    if (XGetWindowAttributes(display(), e.xmap.window, &a) && a.width >= minWidth_ &&
                        a.height >= minHeight_)
                        watched_ = {e.xmap.window, a.x + a.border_width, a.y + a.border_width, a.width, a.height};
                    break;
                }
                case ConfigureNotify:
                    if (e.xconfigure.window == watched_.window)
                        watched_ = {watched_.window, e.xconfigure.x + e.xconfigure.border_width,
                                    e.xconfigure.y + e.xconfigure.border_width, e.xconfigure.width,
                                    e.xconfigure.height};
                    break;
                case UnmapNotify:
                    if (e.xunmap.window == watched_.window) watched_ = {};
                    break;
                case DestroyNotify:
                    if (e.xdestroywindow.window == watched_.window) watched_ = {};
                    break;
                default:
                    break;
            }
        }
    }

    const Geometry& watched() const { return watched_; }

    // Every check holds on the screen as it is now. The areas of all checks
    // are asked for together and come back in one round trip, so that the
    // look takes as long for a program with many checks as for one with few.
    bool Shows(const std::vector<Check>& checks) {
        if (!watched_.window) return false;
        std::vector<Area> areas;
        areas.reserve(checks.size());
        for (const Check& c : checks) {
            Area a;
            a.x = std::max(watched_.x + c.x, 0);
            a.y = std::max(watched_.y + c.y, 0);
            a.right = std::min(watched_.x + c.x + c.width, width_);
            a.bottom = std::min(watched_.y + c.y + c.height, height_);
            if (a.right <= a.x || a.bottom <= a.y) return false;
            areas.push_back(a);
        }
        xcb_connection_t* connection = XGetXCBConnection(display());
        std::vector<xcb_get_image_cookie_t> asked;
        asked.reserve(areas.size());
        for (const Area& a : areas)
            asked.push_back(xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(a.x),
                                          int16_t(a.y), uint16_t(a.right - a.x), uint16_t(a.bottom - a.y),
                                          ~0u));
        bool all = true;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
                xcb_get_image_reply(connection, asked[i], nullptr), std::free);
            all = all && image && Holds(checks[i], areas[i], xcb_get_image_data(image.get()));
        }
        return all;
    }

    // Waits up to `seconds` for the screen to show (or no longer show) the
    // checks, polling the pixels; the time it took, or nothing.
    std::optional<double> WaitFor(const std::vector<Check>& checks, bool shown, double seconds,
                                  Clock::time_point since, Child& child) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            TrackWindows();
            if (Shows(checks) == shown) return MillisecondsSince(since);
            if (child.Exited()) return std::nullopt;
            // A short nap between looks keeps the server free for the program
            // being watched.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
    }

    // Waits up to `seconds` for the watched window to leave the screen.
    void WaitUntilGone(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (TrackWindows(); watched_.window && Clock::now() < deadline; TrackWindows()) {
            pollfd p{fd(), POLLIN, 0};
            poll(&p, 1, 10);
        }
    }

private:
    struct Area {
        int x = 0, y = 0, right = 0, bottom = 0;
    };

    // Some pixel of `area`, as `data` holds it in the server's Z format,
    // has the check's colour.
    bool Holds(const Check& c, const Area& area, const uint8_t* data) const {
        const int bytes = bitsPerPixel_ / 8, width = area.right - area.x;
        const int stride = (width * bitsPerPixel_ + scanlinePad_ - 1) / scanlinePad_ * scanlinePad_ / 8;
        for (int row = 0; row < area.bottom - area.y; ++row) {
            for (int col = 0; col < width; ++col) {
                const uint8_t* at = data + row * stride + col * bytes;
                unsigned long pixel = 0;
                for (int b = 0; b < bytes; ++b)
                    pixel |= (unsigned long)at[b] << (8 * (lsbFirst_ ? b : bytes - 1 - b));
                if (std::abs(pixels_.red.Decode(pixel) - c.red) <= c.tolerance &&
                    std::abs(pixels_.green.Decode(pixel) - c.green) <= c.tolerance &&
                    std::abs(pixels_.blue.Decode(pixel) - c.blue) <= c.tolerance)
                    return true;
            }
        }
        return false;
    }

    std::unique_ptr<Display, DisplayCloser> display_;
    Window root_ = None;
    plat::PixelFormat pixels_;
    int bitsPerPixel_ = 32, scanlinePad_ = 32;
    bool lsbFirst_ = true;
    int width_ = 0, height_ = 0;
    int minWidth_ = 1, minHeight_ = 1;
    Geometry watched_;
};

// utime + stime of every thread, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and brackets; the fields follow the last ")".
    std::size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::atol(field.c_str());
        if (n == 15) {
            stime = std::atol(field.c_str());
            return utime + stime;
        }
    }
    return -1;
}

// Time on the processor of every thread, in nanoseconds: finer than ticks.
long long CpuNanoseconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(tasks.c_str()), closedir);
    if (!dir) return -1;
    long long total = 0;
    while (dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        long long running = 0;
        if (in >> running) total += running;
    }
    return total;
}

long PeakResidentKilobytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    const Options& o = *options;
    ScreenWatch screen;
    if (!screen.Open()) {
        std::fprintf(stderr, "probe: no TrueColor X display\n");
        return 1;
    }
    // The pointer starts outside every window, in the corner.
    screen.MovePointer(0, 0);
    screen.WatchWindowsOf(o.minWidth, o.minHeight);

    Child child;
    const auto start = Clock::now();
    if (!child.Start(o.command, o.log)) return 1;
    std::optional<double> firstFrame =
        screen.WaitFor(o.frame, true, o.timeoutSeconds, start, child);
    if (!firstFrame) {
        std::fprintf(stderr, "probe: %s %s\n", o.command[0].c_str(),
                     child.Exited() ? "ended before its first frame" : "showed no complete frame in time");
        return 1;
    }
    std::printf("first_frame_ms=%.3f start_cpu_ms=%.3f", *firstFrame, CpuNanoseconds(child.pid()) / 1e6);
    if (o.clock) {
        // steady_clock is CLOCK_MONOTONIC here.
        const auto ns = [](Clock::time_point t) {
            return (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        };
        std::printf(" start_ns=%lld frame_ns=%lld", ns(start), ns(start + std::chrono::duration_cast<Clock::duration>(
                                                                    std::chrono::duration<double, std::milli>(*firstFrame))));
    }

    if (o.idleSeconds > 0) {
        Sleep(o.settleSeconds);
        const long ticksBefore = CpuTicks(child.pid());
        const long long nsBefore = CpuNanoseconds(child.pid());
        Sleep(o.idleSeconds);
        std::printf(" idle_ticks=%ld idle_cpu_us=%lld", CpuTicks(child.pid()) - ticksBefore,
                    (CpuNanoseconds(child.pid()) - nsBefore) / 1000);
    }

    if (o.hoverAt) {
        const Geometry window = screen.watched();
        std::string times;
        for (int i = 0; i < o.hovers; ++i) {
            if (o.hoverFrom) screen.MovePointer(window.x + o.hoverFrom->first, window.y + o.hoverFrom->second);
            else screen.MovePointer(0, 0);
            if (!screen.WaitFor(o.hovered, false, 5, Clock::now(), child)) break;
            // Lets the repaint after the pointer left finish before the next move.
            Sleep(0.1);
            const auto moved = Clock::now();
            screen.MovePointer(window.x + o.hoverAt->first, window.y + o.hoverAt->second);
            std::optional<double> shown = screen.WaitFor(o.hovered, true, 5, moved, child);
            if (!shown) break;
            char number[32];
            std::snprintf(number, sizeof number, "%s%.3f", times.empty() ? "" : ",", *shown);
            times += number;
        }
        std::printf(" hover_ms=%s", times.empty() ? "none" : times.c_str());
    }

    if (o.memory) std::printf(" peak_kb=%ld", PeakResidentKilobytes(child.pid()));
    std::printf("\n");
    std::fflush(stdout);

    child.Stop();
    // The next program must not find this one's window still on screen.
    screen.WaitUntilGone(5);
    return 0;
}
