#pragma once

#include <time.h>

#include <chrono>

namespace ostrel::testing {

// The CPU time the calling thread has run. A bound on our own work is put on this, not on
// the wall clock, which also counts whatever else a busy machine runs meanwhile.
inline std::chrono::duration<double> thread_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The CPU time `work` takes on this thread.
template <class Work>
std::chrono::duration<double> cpu_time_of(Work&& work) {
    const auto start = thread_cpu_time();
    work();
    return thread_cpu_time() - start;
}

}  // namespace ostrel::testing
