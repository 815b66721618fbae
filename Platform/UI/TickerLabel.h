// SPDX-License-Identifier: GPL-3.0-or-later
// A line of digits that roll to their new values: each changed digit scrolls upward through
// the digits between over 1.5 s, on the Scheduler. Other characters switch at once. Main thread
// only.
#pragma once

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/View.h"

#include <QFont>

namespace ui {

class TickerLabel : public View {
    Q_OBJECT
public:
    explicit TickerLabel(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~TickerLabel() override;

    QString text() const { return text_; }
    void setText(const QString& text, bool animated = true);
    void setFont(const QFont& font);
    QFont font() const { return font_; }
    void setTextColor(const QColor& color);
    void setCharacterWidth(double width); // the slot of each character, in points
    double characterWidth() const { return characterWidth_; }
    bool isRolling() const { return timer_ != 0; }
    // The characters as drawn now (a digit mid-roll shows the nearer of its two).
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void stop();
    double progress() const;

    QString text_, from_;
    QFont font_;
    QColor color_ = Qt::white;
    double characterWidth_ = 0;
    qint64 start_ = 0;
    platform::Scheduler::Handle timer_ = 0;
};

} // namespace ui
