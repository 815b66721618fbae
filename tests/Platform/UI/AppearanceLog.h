// SPDX-License-Identifier: GPL-3.0-or-later
// A screen that writes its appearance calls into a shared log ("A will-appear 1").
#pragma once

#include "Platform/UI/ViewController.h"

#include <QStringList>

class LoggingScreen : public ui::ViewController {
public:
    LoggingScreen(QString name, QStringList& log) : name_(std::move(name)), log_(log) {}
    void viewWillAppear(bool a) override { write("will-appear", a); }
    void viewDidAppear(bool a) override { write("did-appear", a); }
    void viewWillDisappear(bool a) override { write("will-disappear", a); }
    void viewDidDisappear(bool a) override { write("did-disappear", a); }

private:
    void write(const char* what, bool animated) {
        log_ << QStringLiteral("%1 %2 %3").arg(name_, what).arg(animated ? 1 : 0);
    }
    QString name_;
    QStringList& log_;
};
