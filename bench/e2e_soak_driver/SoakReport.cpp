// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoakReport.h"

#include <algorithm>

// Cycles are appended in run order, so index i is reported as cycle i + 1; an empty failure text
// marks a passed cycle.
void SoakReport::add(const ProcessSample& sample, double seconds, const QString& failure) {
    cycles_.append({sample, seconds, failure});
}

// Gathers the seconds of up to count cycles from index from, clipped at the end of the list. After
// sorting it takes the element at size / 2, so an even count yields the upper middle: times 1, 2,
// 3, 4 give index 2, that is 3. An empty range gives 0.
double SoakReport::median(qsizetype from, qsizetype count) const {
    QList<double> times;
    for (qsizetype i = from; i < from + count && i < cycles_.size(); ++i)
        times.append(cycles_.at(i).seconds);
    if (times.isEmpty())
        return 0;
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

int SoakReport::print(std::FILE* out) const {
    int failed = 0;
    for (qsizetype i = 0; i < cycles_.size(); ++i) {
        if (cycles_.at(i).failure.isEmpty())
            continue;
        ++failed;
        std::fprintf(out, "failed cycle %lld: %s\n", static_cast<long long>(i + 1),
                     qPrintable(cycles_.at(i).failure));
    }
    // warmUp_ is at least 1 (qBound in the constructor), so index warmUp_ - 1 below exists
    // whenever more cycles ran than the warm-up. Fewer can happen when the time cap stops the run
    // early.
    if (cycles_.size() <= warmUp_) {
        std::fprintf(out, "only %lld cycles ran: too few for a baseline after %d\n",
                     static_cast<long long>(cycles_.size()), warmUp_);
        std::fprintf(out, "failed cycles: %d\n", failed);
        return failed;
    }
    // The baseline is the sample of the last warm-up cycle: with a warm-up of 20 it is
    // cycles_[19], cycle 20.
    const ProcessSample& base = cycles_.at(warmUp_ - 1).sample;
    const ProcessSample& end = cycles_.constLast().sample;
    std::fprintf(out, "baseline after %d warm-up cycles: VmRSS %lld kB, %d fds, %d threads\n",
                 warmUp_, static_cast<long long>(base.rssKb), base.fds, base.threads);
    std::fprintf(out, "end after %lld cycles: VmRSS %lld kB, %d fds, %d threads\n",
                 static_cast<long long>(cycles_.size()), static_cast<long long>(end.rssKb), end.fds,
                 end.threads);
    const qint64 growthKb = end.rssKb - base.rssKb;
    // kMaxGrowthKb is 5 * 1024 kB; a shrink, giving negative growth, also counts as met.
    std::fprintf(out, "memory growth after warm-up: %lld kB (goal below 5 MB): %s\n",
                 static_cast<long long>(growthKb), growthKb < kMaxGrowthKb ? "met" : "missed");
    // The range after the warm-up tells a steady growth from a short-lived worker thread.
    int fdsLow = base.fds, fdsHigh = base.fds, threadsLow = base.threads,
        threadsHigh = base.threads;
    // Low and high start at the baseline, so each range always includes it.
    for (qsizetype i = warmUp_; i < cycles_.size(); ++i) {
        const ProcessSample& sample = cycles_.at(i).sample;
        fdsLow = std::min(fdsLow, sample.fds);
        fdsHigh = std::max(fdsHigh, sample.fds);
        threadsLow = std::min(threadsLow, sample.threads);
        threadsHigh = std::max(threadsHigh, sample.threads);
    }
    std::fprintf(out, "fds: %d -> %d, %d-%d after warm-up (goal: equal)\n", base.fds, end.fds,
                 fdsLow, fdsHigh);
    std::fprintf(out, "threads: %d -> %d, %d-%d after warm-up (goal: equal)\n", base.threads,
                 end.threads, threadsLow, threadsHigh);
    const qsizetype after = cycles_.size() - warmUp_;
    // after is at least 1 here, so window lies between 1 and kWindow. With 30 cycles and a warm-up
    // of 20, window is 10 and both medians cover cycles 21 to 30. With 200 cycles they cover 21 to
    // 40 and 181 to 200.
    const qsizetype window = std::min<qsizetype>(kWindow, after);
    const double first = median(warmUp_, window);
    const double last = median(cycles_.size() - window, window);
    // A first median of 0 prints a ratio of 0 instead of dividing by zero.
    std::fprintf(out,
                 "cycle time, median of the last %lld / the first %lld after warm-up: "
                 "%.3f s / %.3f s = %.3f (goal at most 1.1)\n",
                 static_cast<long long>(window), static_cast<long long>(window), last, first,
                 first > 0 ? last / first : 0.0);
    std::fprintf(out, "failed cycles: %d (goal: none)\n", failed);
    // main exits with 1 when this count is not zero.
    return failed;
}
