#include "platform/desktop/DesktopModules.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

// Benchmarks run headless with a GUI application, so rendering ones can use fonts, in a
// process prepared as the app's is.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareDesktopProcess();
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
