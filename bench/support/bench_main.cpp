// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every benchmark binary: Google Benchmark's console output, then one line
// "X: <ratio>x baseline" for every BM_X measured beside a BM_X_Baseline in the same run
// (wall-clock time, so benchmarks that wait on a peer compare what a caller waits; with
// repetitions, the fastest of each).
#ifdef DK_BENCH_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The run's name without "/repeats:N", so repetitions share one entry and the printed label.
std::string nameWithoutRepeats(std::string name) {
    const auto at = name.find("/repeats:");
    if (at != std::string::npos)
        name.erase(at, name.find('/', at + 1) - at);
    return name;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Counters as "name=value" after each line, as the library's own runner prints them by
    // default, so scripts read them by name.
    RatioReporter() : ConsoleReporter(OO_Color) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // Over repetitions the fastest run: what the other load on the machine added least.
            const double time = run.GetAdjustedRealTime();
            const auto [at, added] =
                times_.try_emplace(nameWithoutRepeats(run.benchmark_name()), time);
            if (!added)
                at->second = std::min(at->second, time);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        static const std::string kSuffix = "_Baseline";
        for (const auto& [name, time] : times_) {
            // "BM_X_Baseline/8" pairs with "BM_X/8".
            const auto at = name.find(kSuffix);
            if (at == std::string::npos)
                continue;
            const std::string measured = name.substr(0, at) + name.substr(at + kSuffix.size());
            const auto found = times_.find(measured);
            if (found == times_.end() || time <= 0)
                continue;
            std::string label = measured.rfind("BM_", 0) == 0 ? measured.substr(3) : measured;
            std::printf("%s: %.2fx baseline\n", label.c_str(), found->second / time);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
#ifdef DK_BENCH_WIDGETS // benchmarks of screens need the widget application
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
