// The process entry. The desktop back end is not built yet, so the program says so and stops.
#include <cstdio>

int main() {
    std::fprintf(stderr, "lumatrove: the desktop back end is not built yet; run 'make test' for the headless suite.\n");
    return 1;
}
