// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line text input on QLineEdit: secure entry, placeholder and its colour, border style,
// left and right views, overridable rectangles and the delegate's veto on each change (typed
// or pasted). Main thread only.
#pragma once

#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/View.h"

#include <QFont>

class QLineEdit;

namespace ui {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // Replacing `length` characters at `start` with `replacement`; false keeps the old text.
    virtual bool shouldChange(TextField*, int /*start*/, int /*length*/,
                              const QString& /*replacement*/) {
        return true;
    }
    virtual bool shouldReturn(TextField*) { return true; }
    virtual void didBeginEditing(TextField*) {}
    virtual void didEndEditing(TextField*) {}
};

class TextField : public View {
    Q_OBJECT
public:
    enum class BorderStyle { None, RoundedRect };
    enum class KeyboardType { Default, NumberPad, PhonePad, Email };

    explicit TextField(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~TextField() override;

    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& text);
    void setPlaceholderColor(const QColor& color);
    void setFont(const QFont& font);
    QFont font() const;
    void setTextColor(const QColor& color);
    void setTextAlignment(Qt::Alignment alignment);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return border_; }
    void setLeftView(View* view);  // takes ownership
    void setRightView(View* view); // takes ownership
    View* leftView() const { return left_; }
    View* rightView() const { return right_; }
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType type) { keyboard_ = type; } // no on-screen keyboard here
    void setDelegate(TextFieldDelegate* delegate, QObject* lifetime = nullptr);

    virtual QRectF textRectForBounds(const QRectF& bounds) const;
    virtual QRectF placeholderRectForBounds(const QRectF& bounds) const;
    virtual QRectF editingRectForBounds(const QRectF& bounds) const;

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    QLineEdit* lineEdit() const { return edit_; }

    void layoutSubviews() override;

signals:
    void editingChanged();
    void returnPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& now);

    QLineEdit* edit_ = nullptr;
    View* left_ = nullptr;
    View* right_ = nullptr;
    QString accepted_; // the text the delegate last allowed
    BorderStyle border_ = BorderStyle::None;
    KeyboardType keyboard_ = KeyboardType::Default;
    bool secure_ = false;
    DelegatePointer<TextFieldDelegate> delegate_;
};

} // namespace ui
