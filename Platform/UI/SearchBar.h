// SPDX-License-Identifier: GPL-3.0-or-later
// A search field with an optional cancel button on a bar: background picture, field corner
// radius, placeholder colour and the cancel button's title colour. Main thread only.
#pragma once

#include "Platform/UI/View.h"

namespace ui {

class Button;
class ImageView;
class TextField;

class SearchBar : public View {
    Q_OBJECT
public:
    explicit SearchBar(const QRectF& frame = QRectF(0, 0, 320, 44), QWidget* parent = nullptr);
    ~SearchBar() override;

    QString text() const;
    void setText(const QString& text);
    void setPlaceholder(const QString& text);
    void setPlaceholderColor(const QColor& color);
    void setBackgroundImage(const QPixmap& image);
    void setFieldCornerRadius(double radius);
    void setSearchIcon(const QPixmap& icon); // at the left of the field
    void setBarButtonTitleColor(const QColor& color);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    TextField* textField() const { return field_; }
    Button* cancelButton() const { return cancel_; }
    bool becomeFirstResponder();
    bool resignFirstResponder();

    void layoutSubviews() override;

signals:
    void textChanged(const QString& text);
    void beganEditing();
    void endedEditing();
    void cancelClicked();
    void searchClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class FieldDelegate;
    TextField* field_ = nullptr;
    Button* cancel_ = nullptr;
    QPixmap background_;
    ImageView* icon_ = nullptr;
    bool showsCancel_ = false;
    double fieldRadius_ = 5;
    std::unique_ptr<FieldDelegate> fieldDelegate_;
};

} // namespace ui
