// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/TickerLabel.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace ui {

namespace {
// Total roll time in milliseconds; the frame interval of 16 ms gives about 60 repaints a second.
constexpr int kRollMs = 1500;
constexpr int kFrameMs = 16;

// Steps from digit `a` up to digit `b`, wrapping after 9.
int distance(QChar a, QChar b) {
    // Adding 10 keeps the value non-negative before the modulo, so rolls always go upward; from 8
    // to 3 is (3-8+10)%10 = 5 steps: 9, 0, 1, 2, 3.
    return (b.digitValue() - a.digitValue() + 10) % 10;
}
} // namespace

TickerLabel::TickerLabel(const QRectF& frame, QWidget* parent)
    : View(frame, parent), font_(systemFont(17)) {
    setUserInteractionEnabled(false);
}

TickerLabel::~TickerLabel() {
    // Cancels the Scheduler callback, which captures this.
    stop();
}

void TickerLabel::setFont(const QFont& font) {
    font_ = font;
    update();
}

void TickerLabel::setTextColor(const QColor& color) {
    color_ = color;
    update();
}

void TickerLabel::setCharacterWidth(double width) {
    characterWidth_ = width;
    update();
}

void TickerLabel::stop() {
    if (timer_)
        platform::Scheduler::shared().cancel(timer_);
    timer_ = 0;
}

void TickerLabel::setText(const QString& text, bool animated) {
    stop();
    // Right-aligned slots: the old text is padded on the left to the new length.
    from_ = text_.rightJustified(text.size(), QLatin1Char('0'), true);
    text_ = text;
    // An unchanged or unanimated text gets no timer, and from_ equal to text_ makes painting
    // plain.
    if (animated && from_ != text_) {
        start_ = platform::Clock::shared().monotonicMs();
        timer_ = platform::Scheduler::shared().every(kFrameMs, this, [this] {
            // The callback ends its own timer at progress 1, and the update that follows draws the
            // final frame, since progress is 1 once timer_ is 0.
            if (progress() >= 1.0)
                stop();
            update();
        });
    } else {
        from_ = text_;
    }
    update();
}

double TickerLabel::progress() const {
    // No timer means there is no roll running, so everything shows its final digit.
    if (!timer_)
        return 1.0;
    return std::min(1.0, double(platform::Clock::shared().monotonicMs() - start_) / kRollMs);
}

QString TickerLabel::shownText() const {
    const double p = progress();
    QString shown;
    for (int i = 0; i < text_.size(); ++i) {
        const QChar to = text_[i], from = i < from_.size() ? from_[i] : QChar();
        if (p >= 1.0 || !to.isDigit() || !from.isDigit()) {
            shown += to;
            continue;
        }
        // Rounding picks the nearer digit; 8 to 3 at p 0.5 gives 5 × 0.5 = 2.5, which rounds to 3
        // steps and shows 1.
        const int steps = int(std::lround(distance(from, to) * p));
        shown += QChar('0' + (from.digitValue() + steps) % 10);
    }
    return shown;
}

void TickerLabel::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(color_);
    painter.setClipRect(rect());
    const QFontMetricsF metrics(font_);
    // Every character gets the same slot, either the set width or the width of '0', so rolling
    // digits do not shift sideways.
    const double slot = characterWidth_ > 0 ? characterWidth_ : metrics.horizontalAdvance('0');
    const double h = height();
    const double x0 = (width() - slot * text_.size()) / 2;
    const double p = progress();
    for (int i = 0; i < text_.size(); ++i) {
        const QRectF cell(x0 + i * slot, 0, slot, h);
        const QChar to = text_[i], from = i < from_.size() ? from_[i] : QChar();
        if (p >= 1.0 || !to.isDigit() || !from.isDigit() || from == to) {
            painter.drawText(cell, Qt::AlignCenter, QString(to));
            continue;
        }
        // The column of digits from `from` to `to` slides up by whole cells.
        const double travel = distance(from, to) * p;
        // With distance 5 at p 0.5, travel is 2.5: base 2 and frac 0.5. From 8, digit 0 is drawn
        // half a cell up and digit 1 half a cell down, and the clip rectangle hides what leaves
        // the cell.
        const int base = int(std::floor(travel));
        const double frac = travel - base;
        for (int k = 0; k <= 1; ++k) {
            const QChar digit('0' + (from.digitValue() + base + k) % 10);
            painter.drawText(cell.translated(0, (k - frac) * h), Qt::AlignCenter, QString(digit));
        }
    }
}

} // namespace ui
