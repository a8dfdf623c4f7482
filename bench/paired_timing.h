#pragma once

// Timing two pieces of work in turns, A B A B ..., in one run, so that the load of a shared
// machine falls on both alike; each side is summed up by its median, minimum and maximum, and
// the two by the ratio of their medians. Each run's processor time is taken too: on a machine
// that others load, the elapsed time includes the time the work waited for a processor.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace plotwick::bench {

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    if (n == 0)
        return {};
    const double median = n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    return {median, seconds.front(), seconds.back()};
}

struct Timed {
    double elapsed = 0;    // seconds
    double processor = 0;  // seconds of processor time of the whole process
};

inline Timed timeOf(const std::function<void()>& work) {
    const std::clock_t processorStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    const std::clock_t processorEnd = std::clock();
    return {std::chrono::duration<double>(end - start).count(),
            double(processorEnd - processorStart) / CLOCKS_PER_SEC};
}

struct SideTimes {
    Spread elapsed;
    Spread processor;
};

struct PairedTimes {
    SideTimes a;
    SideTimes b;
    double ratio() const { return b.elapsed.median > 0 ? a.elapsed.median / b.elapsed.median : 0; }
};

// Runs `a` then `b`, `pairs` times.
inline PairedTimes timePaired(int pairs, const std::function<void()>& a,
                              const std::function<void()>& b) {
    std::vector<double> aElapsed, aProcessor, bElapsed, bProcessor;
    for (int i = 0; i < pairs; ++i) {
        const Timed ta = timeOf(a);
        const Timed tb = timeOf(b);
        aElapsed.push_back(ta.elapsed);
        aProcessor.push_back(ta.processor);
        bElapsed.push_back(tb.elapsed);
        bProcessor.push_back(tb.processor);
    }
    return {{spreadOf(aElapsed), spreadOf(aProcessor)}, {spreadOf(bElapsed), spreadOf(bProcessor)}};
}

// "12.3 ms (10.1 .. 15.0)"
inline void printSpread(const Spread& s) {
    std::printf("%8.2f ms (%.2f .. %.2f)", s.median * 1e3, s.min * 1e3, s.max * 1e3);
}

}  // namespace plotwick::bench
