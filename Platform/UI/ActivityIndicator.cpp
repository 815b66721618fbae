// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/ActivityIndicator.h"

#include <QPainter>
#include <cmath>

namespace ui {

namespace {
constexpr int kSpokes = 12;
// 12 spokes times 83 ms is 996 ms, about one turn each second.
constexpr int kStepMs = 83; // one turn a second
} // namespace

ActivityIndicator::ActivityIndicator(Style style, QWidget* parent)
    : View(QRectF(0, 0, 20, 20), parent), style_(style) {
    setUserInteractionEnabled(false);
    // The wheel stays hidden until startAnimating shows it.
    hide();
}

ActivityIndicator::~ActivityIndicator() {
    // Cancels any running step timer before the widget goes away.
    stopAnimating();
}

void ActivityIndicator::startAnimating() {
    // A second start keeps the one timer already running.
    if (timer_)
        return;
    show();
    timer_ = platform::Scheduler::shared().every(kStepMs, this, [this] {
        phase_ = (phase_ + 1) % kSpokes;
        update();
    });
}

void ActivityIndicator::stopAnimating() {
    // Zeroing the handle makes isAnimating false, and stopping a stopped wheel only hides it.
    if (timer_)
        platform::Scheduler::shared().cancel(timer_);
    timer_ = 0;
    hide();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF b = bounds();
    const double r = std::min(b.width(), b.height()) / 2;
    const QColor base = style_ == Style::White ? QColor(Qt::white) : QColor(128, 128, 128);
    painter.translate(b.center());
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = base;
        // The spoke at phase_ gets full alpha, and the others fade going backwards from it: with
        // phase 3, spoke 2 gets 0.25+0.75*(11/12)≈0.94 and spoke 4 gets 0.25+0.75*(1/12)≈0.31.
        c.setAlphaF(0.25 +
                    0.75 * ((i - phase_ + kSpokes) % kSpokes == 0
                                ? 1.0
                                : 1.0 - ((phase_ - i + kSpokes) % kSpokes) / double(kSpokes)));
        // The width is a fifth of the radius, but never under 1.5: the default 20×20 gives r=10
        // and a width of 2.
        painter.setPen(QPen(c, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        // The -π/2 offset puts spoke 0 at the top, and with y pointing down a higher i lies
        // further clockwise; each spoke runs from 50% to 92% of the radius.
        const double angle = i * 2 * M_PI / kSpokes - M_PI / 2;
        painter.drawLine(QPointF(std::cos(angle), std::sin(angle)) * r * 0.5,
                         QPointF(std::cos(angle), std::sin(angle)) * r * 0.92);
    }
}

} // namespace ui
