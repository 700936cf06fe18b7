#pragma once

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

// The benchmarks' hand-timed iterations, in milliseconds, as the reference programs
// print theirs.

inline double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(double(v.size()) * p))];
}

// Runs `step` once an iteration, timed (the benchmark uses manual time), then `after`
// (if any) with the timer paused; returns each iteration's milliseconds.
template <class Step, class After = std::nullptr_t>
std::vector<double> timedIterations(benchmark::State& state, Step step, After after = nullptr)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        step();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
        if constexpr (!std::is_same_v<After, std::nullptr_t>) {
            state.PauseTiming();
            after();
            state.ResumeTiming();
        }
    }
    return ms;
}
