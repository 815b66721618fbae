// SPDX-License-Identifier: GPL-3.0-or-later
// The soak's account: a sample and a time per cycle, the failed ones with their step; prints
// the baseline after the warm-up, the end values, the ratios against their goals and every
// failure. Main thread.
#pragma once

#include "ProcessSample.h"

#include <QList>
#include <QString>
#include <cstdio>

class SoakReport {
public:
    static constexpr int kWarmUp = 20;
    static constexpr int kWindow = 20;               // cycles of each median compared
    static constexpr qint64 kMaxGrowthKb = 5 * 1024; // resident memory after the warm-up

    explicit SoakReport(int cycles) : warmUp_(qBound(1, cycles - 1, kWarmUp)) {}

    void add(const ProcessSample& sample, double seconds, const QString& failure);
    int warmUp() const { return warmUp_; }
    // Prints everything; the number of failed cycles.
    int print(std::FILE* out) const;

private:
    struct Cycle {
        ProcessSample sample;
        double seconds = 0;
        QString failure;
    };
    double median(qsizetype from, qsizetype count) const;

    int warmUp_;
    QList<Cycle> cycles_;
};
