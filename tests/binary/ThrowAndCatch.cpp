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
    try {
        return Deepest(argc + 3);
    } catch (const std::runtime_error& error) {
        return std::string(error.what()) == "thrown" ? 0 : 2;
    }
}
