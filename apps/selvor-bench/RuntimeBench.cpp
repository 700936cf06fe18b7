/*
 * Times three runtime services on their own: delayed calls, tween steps and event dispatch. The
 * two timed by a clock use a manual one, so the scheduled time passes by advancing it, not by
 * waiting. Each benchmark hands its batch size to one shared helper after its loop, when the
 * iteration count is final, to get a cost per operation.
 */
#include "runtime/Events.h"
#include "runtime/Scheduler.h"
#include "runtime/Tween.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

// Time per operation, shown beside the batch time (e.g. "330n" = 330 ns).
void perOperation(benchmark::State& state, int64_t opsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * opsPerIteration);
    // A rate is operations per second; inverting it gives seconds per operation, so 10,000 calls
    // in 3.3 ms show as 330n.
    state.counters["per_op"] = benchmark::Counter(static_cast<double>(state.iterations() * opsPerIteration),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Scheduling and running 10,000 delayed calls spread over 10 s; reported per call.
void BM_DelayedCalls10k(benchmark::State& state)
{
    for (auto _ : state) {
        // A new clock and scheduler for each iteration start from time 0 with nothing queued;
        // their setup is part of the measured time.
        ManualClock clock;
        Scheduler sched(clock);
        int ran = 0;
        // 7919 shares no factor with 10,000, so each delay from 0 to 9999 ms occurs once, out of
        // order: 0, 7919, 5838 and so on.
        for (int i = 0; i < 10000; ++i)
            sched.callLater((i * 7919) % 10000, [&ran] { ++ran; });
        clock.advance(10000);
        benchmark::DoNotOptimize(ran);
    }
    perOperation(state, 10000);
}
BENCHMARK(BM_DelayedCalls10k)->Unit(benchmark::kMicrosecond);

// One frame tick of 1,000 running tweens (two properties each).
struct Node : Tweenable {
    double x = 0, alpha = 1;
    std::optional<double> tweenGet(const QString& p) const override
    {
        if (p == QLatin1String("x"))
            return x;
        if (p == QLatin1String("alpha"))
            return alpha;
        return std::nullopt;
    }
    void tweenSet(const QString& p, double v) override
    {
        if (p == QLatin1String("x"))
            x = v;
        else if (p == QLatin1String("alpha"))
            alpha = v;
    }
};

void BM_TweenFrame1000(benchmark::State& state)
{
    ManualClock clock;
    Scheduler sched(clock);
    // 40 frames a second make a tick 25 ms, the step the clock advances by below.
    sched.setFrameRate(40);
    Tweens tweens(sched);
    std::vector<std::shared_ptr<Node>> nodes;
    const QString x = QStringLiteral("x"), alpha = QStringLiteral("alpha");
    auto restart = [&] {
        for (auto& n : nodes)
            tweens.to(n, 1e6, TweenVars{.to = {{x, 400}, {alpha, 0}}});
    };
    for (int i = 0; i < 1000; ++i)
        nodes.push_back(std::make_shared<Node>());
    restart();
    clock.advance(25); // first tick starts them
    for (auto _ : state)
        clock.advance(25); // exactly one frame tick
    perOperation(state, 1000);
}
BENCHMARK(BM_TweenFrame1000)->Unit(benchmark::kMicrosecond);

void BM_EventDispatch(benchmark::State& state)
{
    EventDispatcher d;
    int calls = 0;
    for (int i = 0; i < 4; ++i)
        d.addListener(QStringLiteral("tick"), [&calls](Event&) { ++calls; });
    d.addListener(QStringLiteral("other"), [&calls](Event&) { --calls; });
    Event e(QStringLiteral("tick"));
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i)
            d.dispatch(e);
    }
    benchmark::DoNotOptimize(calls);
    // An operation here is one dispatch, which covers the calls of all four "tick" listeners.
    perOperation(state, 100000);
}
BENCHMARK(BM_EventDispatch)->Unit(benchmark::kMillisecond);

} // namespace
