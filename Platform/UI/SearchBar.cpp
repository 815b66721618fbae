// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/SearchBar.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/TextField.h"

#include <QPainter>

namespace ui {

namespace {
// Width of the cancel button's slot at the bar's right.
constexpr double kCancelWidth = 52;
// Height of the round field, which is also the side of the magnifier's square slot.
constexpr double kFieldHeight = 28;
} // namespace

// Turns the text field's callbacks into the bar's signals. Return emits searchClicked and answers
// true.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar* bar) : bar_(bar) {}
    void didBeginEditing(TextField*) override { emit bar_->beganEditing(); }
    void didEndEditing(TextField*) override { emit bar_->endedEditing(); }
    bool shouldReturn(TextField*) override {
        emit bar_->searchClicked();
        return true;
    }

private:
    SearchBar* bar_;
};

// A round field with a magnifier, drawn by the bar behind the line edit.
SearchBar::SearchBar(const QRectF& frame, QWidget* parent) : View(frame, parent) {
    setBackgroundColor(QColor(201, 201, 206));
    field_ = new TextField(QRectF(), this);
    field_->setBackgroundColor(Qt::white);
    // Starts from fieldRadius_, which is 5 by default.
    field_->setCornerRadius(fieldRadius_);
    field_->setFont(systemFont(14));
    // The magnifier keeps its own size, centred in a square as high as the field, so it stays
    // inside the field's rounded end.
    auto* iconSlot = new View(QRectF(0, 0, kFieldHeight, kFieldHeight));
    // The icon has an empty frame until setSearchIcon sizes it.
    icon_ = new ImageView(QRectF(), iconSlot);
    field_->setLeftView(iconSlot);
    fieldDelegate_ = std::make_unique<FieldDelegate>(this);
    field_->setDelegate(fieldDelegate_.get(), this);
    // Each edit emits the field's full current text.
    connect(field_, &TextField::editingChanged, this, [this] { emit textChanged(text()); });
    cancel_ = new Button(QRectF(), this);
    cancel_->setTitle(QStringLiteral("取消"));
    cancel_->setTitleColor(Qt::white);
    cancel_->setTitleFont(systemFont(16));
    // The cancel button stays hidden until setShowsCancelButton(true).
    cancel_->hide();
    connect(cancel_, &Button::touchUpInside, this, [this] { emit cancelClicked(); });
    layoutSubviews();
}

SearchBar::~SearchBar() {
    // fieldDelegate_ is destroyed before QObject deletes the child field, so the field's pointer
    // to it is cleared first.
    field_->setDelegate(nullptr);
}

QString SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(const QString& text) {
    // Emits textChanged only when the text really changes.
    if (text == field_->text())
        return;
    field_->setText(text);
    emit textChanged(text);
}

void SearchBar::setPlaceholder(const QString& text) {
    field_->setPlaceholder(text);
}
void SearchBar::setPlaceholderColor(const QColor& color) {
    field_->setPlaceholderColor(color);
}

void SearchBar::setBackgroundImage(const QPixmap& image) {
    background_ = image;
    update();
}

void SearchBar::setFieldCornerRadius(double radius) {
    fieldRadius_ = radius;
    field_->setCornerRadius(radius);
}

void SearchBar::setSearchIcon(const QPixmap& icon) {
    icon_->setImage(icon);
    // The icon is capped at 28 × 28 and centred. Example: a 14 × 14 icon sits at (7, 7); a 40 × 20
    // icon becomes 28 × 20 at (0, 4).
    const QSizeF size = icon.deviceIndependentSize().boundedTo(QSizeF(kFieldHeight, kFieldHeight));
    icon_->setFrame(QRectF((kFieldHeight - size.width()) / 2, (kFieldHeight - size.height()) / 2,
                           size.width(), size.height()));
}

void SearchBar::setBarButtonTitleColor(const QColor& color) {
    cancel_->setTitleColor(color);
}

void SearchBar::setShowsCancelButton(bool shows, bool) {
    showsCancel_ = shows;
    // The animated flag is ignored.
    cancel_->setVisible(shows);
    layoutSubviews();
}

bool SearchBar::becomeFirstResponder() {
    return field_->becomeFirstResponder();
}
bool SearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}

void SearchBar::layoutSubviews() {
    const QRectF b = bounds();
    // Example, 320 wide and 44 high: with cancel the field is (8, 8, 256, 28) and cancel is (264,
    // 0, 52, 44); without cancel the field is 304 wide.
    const double right = showsCancel_ ? kCancelWidth + 4 : 8;
    field_->setFrame(
        QRectF(8, (b.height() - kFieldHeight) / 2, b.width() - 8 - right, kFieldHeight));
    cancel_->setFrame(QRectF(b.width() - kCancelWidth - 4, 0, kCancelWidth, b.height()));
}

void SearchBar::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is drawn over View's own background colour, stretched to the bar. The field, a
    // child, paints above it.
    if (!background_.isNull())
        painter.drawPixmap(bounds(), background_, QRectF(background_.rect()));
}

} // namespace ui
