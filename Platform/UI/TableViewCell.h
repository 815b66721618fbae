// SPDX-License-Identifier: GPL-3.0-or-later
// A table row: content view with text, detail and image in one of three styles, an accessory,
// and the selected look. Made by data sources, owned and reused by the table. Main thread only.
#pragma once

#include "Platform/UI/View.h"

namespace ui {

class Button;
class ImageView;
class Label;

class TableViewCell : public View {
    Q_OBJECT
public:
    enum class Style { Default, Subtitle, Value1 };
    enum class Accessory { None, DisclosureIndicator, DetailButton };
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(Style style = Style::Default, const QString& reuseIdentifier = {});

    QString reuseIdentifier() const { return reuseIdentifier_; }
    Style style() const { return style_; }
    View* contentView() const { return content_; }
    Label* textLabel() const { return text_; }
    Label* detailTextLabel() const { return detail_; } // null in the default style
    ImageView* imageView() const { return image_; }

    QWidget* accessoryView() const { return accessoryView_; }
    void setAccessoryView(QWidget* view); // takes ownership
    Accessory accessoryType() const { return accessory_; }
    void setAccessoryType(Accessory type);

    void setSelectedBackgroundView(View* view); // takes ownership
    View* selectedBackgroundView() const { return selectedBackground_; }
    void setSelectedBackgroundColor(const QColor& color);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    virtual void prepareForReuse();
    void layoutSubviews() override;

    // Set by the table while laying rows out.
    void setSeparator(const QColor& color, double leftInset);

    void touchesBegan(const QPointF& point) override;
    void touchesEnded(const QPointF& point) override;
    void touchesCancelled() override;

signals:
    void tapped(TableViewCell* cell);
    void accessoryTapped(TableViewCell* cell);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSelectedLook();

    Style style_;
    QString reuseIdentifier_;
    View* content_ = nullptr;
    Label* text_ = nullptr;
    Label* detail_ = nullptr;
    ImageView* image_ = nullptr;
    QPointer<QWidget> accessoryView_;
    Button* detailButton_ = nullptr;
    Accessory accessory_ = Accessory::None;
    View* selectedBackground_ = nullptr;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    QColor separator_ = Qt::transparent;
    double separatorInset_ = 15;
};

} // namespace ui
