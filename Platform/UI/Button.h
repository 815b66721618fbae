// SPDX-License-Identifier: GPL-3.0-or-later
// A button painted by itself: per-state title, title colour, image and background image with
// the phone's fallback to the normal state, edge insets, and touch signals. One given a focus
// policy is also pressed with Space or Enter while it holds the keyboard. Main thread only.
#pragma once

#include "Platform/UI/Geometry.h"
#include "Platform/UI/View.h"

#include <QFont>
#include <QMap>

namespace ui {

class Button : public View {
    Q_OBJECT
public:
    enum State { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

    explicit Button(const QRectF& frame = {}, QWidget* parent = nullptr);
    void setFrame(const QRectF& frame) override;

    void setTitle(const QString& title, State state = Normal);
    void setTitleColor(const QColor& color, State state = Normal);
    void setImage(const QPixmap& image, State state = Normal);
    void setBackgroundImage(const QPixmap& image, State state = Normal);
    // What the button shows in `state` (falling back to the normal state's value).
    QString title(State state = Normal) const;
    QColor titleColor(State state = Normal) const;
    QPixmap image(State state = Normal) const;
    QPixmap backgroundImage(State state = Normal) const;
    QString currentTitle() const { return title(state()); }
    QPixmap currentImage() const { return image(state()); }
    QPixmap currentBackgroundImage() const { return backgroundImage(state()); }
    State state() const;

    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    void setContentEdgeInsets(const EdgeInsets& insets);
    void setImageEdgeInsets(const EdgeInsets& insets);
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted); // as while a finger is down on it

    virtual QRectF contentRectForBounds(const QRectF& bounds) const;
    virtual QRectF imageRectForContentRect(const QRectF& content) const;
    virtual QRectF titleRectForContentRect(const QRectF& content) const;

    // Taps the button as a finger would: touch down, then up inside.
    void sendTap();

    void touchesBegan(const QPointF& point) override;
    void touchesMoved(const QPointF& point) override;
    void touchesEnded(const QPointF& point) override;
    void touchesCancelled() override;

signals:
    void touchDown();
    void touchUpInside();
    void touchUpOutside();
    void touchCancel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    template <class T> T lookup(const QMap<int, T>& map, State state) const;
    void cancelTracking();
    void updateOutset();
    QRectF boundsRect() const { return bounds(); }

    QMap<int, QString> titles_;
    QMap<int, QColor> titleColors_;
    QMap<int, QPixmap> images_;
    QMap<int, QPixmap> backgrounds_;
    QFont titleFont_;
    EdgeInsets contentInsets_, imageInsets_, titleInsets_;
    bool selected_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool tracking_ = false;
};

} // namespace ui
