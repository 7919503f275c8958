// The hot pixel loops are compiled twice, for baseline x86-64 and for AVX2, and run in the best
// one the machine has. LUMATROVE_ISA=baseline, read once, keeps them on baseline so the two can be
// compared. The arithmetic is integer, so both give the same bytes.
#pragma once

bool UseAvx2();

#if defined(__x86_64__)
template <class Loop>
[[gnu::target("avx2"), gnu::flatten]] void RunLoopAvx2(const Loop& loop) {
    loop();
}
#endif

template <class Loop>
[[gnu::flatten]] void RunLoopBaseline(const Loop& loop) {
    loop();
}

template <class Loop>
void RunOnBestInstructionSet(const Loop& loop) {
#if defined(__x86_64__)
    if (UseAvx2()) return RunLoopAvx2(loop);
#endif
    RunLoopBaseline(loop);
}
