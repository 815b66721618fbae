// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Label.h"

#include "Platform/UI/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <climits>
#include <cmath>

namespace ui {

// Labels start with a 17-pixel system font and do not take touches.
Label::Label(const QRectF& frame, QWidget* parent) : View(frame, parent), font_(systemFont(17)) {
    setUserInteractionEnabled(false);
}

void Label::setText(const QString& text) {
    text_ = text;
    runs_.clear();
    update();
}

void Label::setAttributedText(const QString& text, const QList<TextRun>& runs) {
    text_ = text;
    runs_ = runs;
    update();
}

void Label::setFont(const QFont& font) {
    font_ = font;
    update();
}

void Label::setTextColor(const QColor& color) {
    color_ = color;
    update();
}

void Label::setTextAlignment(Qt::Alignment horizontal) {
    // Only the horizontal bits are kept; paintEvent always centres the text block vertically.
    alignment_ = horizontal & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines) {
    // Negative counts become 0, which means no line limit.
    lines_ = std::max(0, lines);
    update();
}

void Label::setLineBreakMode(LineBreak mode) {
    lineBreak_ = mode;
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjusts_ = adjusts;
    update();
}

void Label::setMinimumFontSize(double points) {
    minimumFontSize_ = points;
    update();
}

double Label::textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

QFont Label::displayedFont() const {
    QFont font = font_;
    // Shrinking applies only to a one-line label with adjusting on and a positive width.
    if (!adjusts_ || lines_ != 1 || frame().width() <= 0)
        return font;
    // The floor is the minimum font size, or 1 when that is unset or not positive.
    const double floor = minimumFontSize_ > 0 ? minimumFontSize_ : 1;
    // For a font sized in points, pixelSize() is -1, so the loop below does not run and the font
    // stays as set.
    double size = font.pixelSize();
    // The size drops one pixel at a time until the text fits or the floor is reached. For example,
    // with a floor of 12, text still too wide at 12 px stops there, and displayedText then elides
    // it.
    while (size > floor && textWidth(text_, font) > frame().width()) {
        size = std::max(floor, size - 1);
        font.setPixelSize(int(size));
    }
    return font;
}

QString Label::displayedText() const {
    // Multi-line labels are returned whole here; paintEvent puts the ellipsis on their last drawn
    // line.
    if (lines_ != 1)
        return text_;
    const QFont font = displayedFont();
    const QFontMetricsF metrics(font);
    switch (lineBreak_) {
    case LineBreak::Head:
        // Elision measures with the shrunk font, so shrinking happens before truncation.
        return metrics.elidedText(text_, Qt::ElideLeft, frame().width());
    case LineBreak::Tail:
        return metrics.elidedText(text_, Qt::ElideRight, frame().width());
    case LineBreak::WordWrap:
    // A one-line label in WordWrap or Clip mode keeps its full text, and the clip rectangle in
    // paintEvent cuts it off.
    case LineBreak::Clip:
        break;
    }
    return text_;
}

QSizeF Label::sizeThatFits(const QSizeF& size) const {
    // This measures with font_, not the shrunk font, so the result is the text's natural size.
    const QFontMetricsF metrics(font_);
    if (lines_ == 1)
        return QSizeF(std::ceil(textWidth(text_, font_)), std::ceil(metrics.height()));
    // A width of zero or less counts as one million, so the text breaks only at its own newlines.
    const double width = size.width() > 0 ? size.width() : 1e6;
    const QRectF r = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text_);
    double height = r.height();
    if (lines_ > 0)
        height = std::min(height, lines_ * metrics.lineSpacing());
    return QSizeF(std::ceil(r.width()), std::ceil(height));
}

void Label::sizeToFit() {
    // Passing the current width lets a multi-line label wrap to it; the height given is not used.
    setFrame(QRectF(frame().topLeft(), sizeThatFits(QSizeF(frame().width(), 0))));
}

void Label::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = displayedFont();
    // Runs index into text_, so attributed text is laid out as stored and never elided at the head
    // or tail.
    const QString shown = runs_.isEmpty() ? displayedText() : text_;
    const double width = frame().width();

    QTextLayout layout(shown, font);
    QList<QTextLayout::FormatRange> formats;
    for (const TextRun& run : runs_) {
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        range.format.setForeground(run.color);
        if (run.font)
            range.format.setFont(*run.font);
        formats << range;
    }
    layout.setFormats(formats);
    QTextOption option;
    // One-line labels never wrap; whatever overflows is cut by the clip rectangle below.
    option.setWrapMode(lines_ == 1 ? QTextOption::NoWrap : QTextOption::WordWrap);
    option.setAlignment(Qt::AlignLeft); // lines are placed below
    layout.setTextOption(option);

    // 0 means no line limit, so only the height check inside the loop stops it.
    const int maxLines = lines_ == 0 ? INT_MAX : lines_;
    layout.beginLayout();
    double y = 0;
    int count = 0;
    while (count < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The first line is always placed, even if it is taller than the view. Each later line
        // must end within the height, with half a point of tolerance for rounding.
        if (count > 0 && y + line.height() > height() + 0.5)
            break;
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout.endLayout();

    // Lines the layout did not place are not drawn; the block is centred vertically.
    const double top = std::max(0.0, (height() - y) / 2);
    painter.setPen(color_);
    painter.setClipRect(rect());
    // This gives the x offset for a line of the given width. If both centre and right are set,
    // centre wins.
    const auto xFor = [&](double lineWidth) {
        if (alignment_ & Qt::AlignHCenter)
            return (width - lineWidth) / 2;
        return (alignment_ & Qt::AlignRight) ? width - lineWidth : 0.0;
    };
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        // A cut line is the last one drawn in a plain multi-line label when text remains after it
        // and the mode is not Clip.
        const bool cut = i == count - 1 && lines_ != 1 && runs_.isEmpty() &&
                         line.textStart() + line.textLength() < shown.size() &&
                         lineBreak_ != LineBreak::Clip;
        if (!cut) {
            // Subtracting line.x() replaces the layout's own horizontal placement with the
            // alignment offset, and top shifts the whole block down.
            line.draw(&painter, QPointF(xFor(line.naturalTextWidth()) - line.x(), top));
            continue;
        }
        // The last line that fits ends in an ellipsis for the text that does not.
        const QFontMetricsF metrics(font);
        // Everything from the line's start to the end of the text is elided to the width, so the
        // ellipsis stands for all the hidden text. It is drawn at that line's baseline in the
        // label's text colour.
        const QString rest = metrics.elidedText(shown.mid(line.textStart()), Qt::ElideRight, width);
        painter.setFont(font);
        painter.drawText(
            QPointF(xFor(metrics.horizontalAdvance(rest)), top + line.y() + line.ascent()), rest);
    }
}

} // namespace ui
