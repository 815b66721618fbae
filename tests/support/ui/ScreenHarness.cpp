// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/ScreenHarness.h"

#include <QApplication>
#include <QTest>

struct ScreenHarness::Fakes {};

ScreenHarness::ScreenHarness(ui::Screen screen) : fakes_(std::make_unique<Fakes>()) {
    ui::setScreen(screen);
    window_ = std::make_unique<ui::Window>();
    window_->show();
    QApplication::processEvents();
}

ScreenHarness::~ScreenHarness() {
    window_.reset();
    // Screens and views left for deletion go while the fakes still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::setScreen(ui::Screen::Tall);
}

void ScreenHarness::advance(qint64 ms) {
    scheduler_.advance(ms);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

void ScreenHarness::settle() {
    for (int i = 0; i < 20; ++i)
        advance(100);
}
