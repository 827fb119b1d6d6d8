// Linked as the launcher is, so that its own lookup of unwind tables is the
// one the C++ run-time uses: an exception thrown through a few frames must
// still be caught (exit 0) rather than end the program.
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

[[gnu::noinline]] int Deepest(int depth) {
    if (depth == 0) throw std::runtime_error("thrown");
    return Deepest(depth - 1) + 1;
}

}  // namespace

int main(int argc, char**) {
    bool caught = false;
    try {
        Deepest(argc + 3);
    } catch (const std::runtime_error& error) {
        caught = std::string(error.what()) == "thrown";
    }
    // One check, reported as a TAP line.
    std::printf("%s 1 - an exception thrown through a few frames is caught\n1..1\n", caught ? "ok" : "not ok");
    return caught ? 0 : 2;
}
