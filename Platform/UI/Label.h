// SPDX-License-Identifier: GPL-3.0-or-later
// A text view: one or more lines, truncation at the head or tail, shrink-to-fit, and runs of
// colour and font. Lets touches through unless interaction is turned on. Main thread only.
#pragma once

#include "Platform/UI/View.h"

#include <QFont>
#include <QList>

namespace ui {

enum class LineBreak { WordWrap, Head, Tail, Clip };

// A run of attributed text: `length` characters from `start` in `color` and, if set, `font`.
struct TextRun {
    int start = 0;
    int length = 0;
    QColor color;
    std::optional<QFont> font;
};

class Label : public View {
    Q_OBJECT
public:
    explicit Label(const QRectF& frame = {}, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text); // clears the runs
    void setAttributedText(const QString& text, const QList<TextRun>& runs);
    QList<TextRun> runs() const { return runs_; }
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QColor textColor() const { return color_; }
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const { return alignment_; }
    void setTextAlignment(Qt::Alignment horizontal);
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines); // 0: as many as fit
    LineBreak lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreak mode);
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    void setMinimumFontSize(double points);

    void sizeToFit();
    QSizeF sizeThatFits(const QSizeF& size) const;
    static double textWidth(const QString& text, const QFont& font);

    // What a one-line label draws: its text after truncation, and the font after shrinking.
    QString displayedText() const;
    QFont displayedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QList<TextRun> runs_;
    QFont font_;
    QColor color_ = Qt::black;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int lines_ = 1;
    LineBreak lineBreak_ = LineBreak::Tail;
    bool adjusts_ = false;
    double minimumFontSize_ = 0;
};

} // namespace ui
