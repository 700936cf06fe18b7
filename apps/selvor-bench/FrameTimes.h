#pragma once

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// The benchmarks' hand-timed iterations, in milliseconds, as the reference programs
// print theirs.

inline double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(double(v.size()) * p))];
}

// Runs `step` once an iteration, timed (the benchmark uses manual time), then `after`
// with the timer paused; returns each iteration's milliseconds.
template <class Step, class After>
std::vector<double> timedIterations(benchmark::State& state, Step step, After after)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        step();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
    return ms;
}

template <class Step>
std::vector<double> timedIterations(benchmark::State& state, Step step)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        step();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
    }
    return ms;
}
