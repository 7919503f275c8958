#include "imaging/instruction_sets.h"

#include <cstdlib>
#include <cstring>

bool UseAvx2() {
    static const bool avx2 = [] {
        const char* forced = std::getenv("LUMATROVE_ISA");
        if (forced && std::strcmp(forced, "baseline") == 0) return false;
#if defined(__x86_64__)
        __builtin_cpu_init();  // a static constructor may ask before libgcc's own has run
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }();
    return avx2;
}
