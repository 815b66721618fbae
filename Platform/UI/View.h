// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle of the screen in points: frame, background, opacity, translation, subviews and
// touches, on a QWidget. The frame keeps its exact value; the widget gets the rounded one.
// Subviews are Qt children. Main thread only.
#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>

class QGraphicsOpacityEffect;

namespace ui {

class View : public QWidget {
    Q_OBJECT
public:
    explicit View(const QRectF& frame = {}, QWidget* parent = nullptr);
    ~View() override;

    QRectF frame() const { return frame_; }
    virtual void setFrame(const QRectF& frame);
    QRectF bounds() const { return QRectF(QPointF(0, 0), frame_.size()); }
    QPointF center() const { return frame_.center(); }
    void setCenter(const QPointF& center);

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);
    void setBackgroundPattern(const QPixmap& tile); // tiled; a null pixmap clears it
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    QPointF translation() const { return translation_; }
    void setTranslation(const QPointF& offset);
    // What the screen shows while an animation runs; the set value otherwise.
    QPointF presentedTranslation() const;
    QRectF presentedFrame() const;
    double presentedAlpha() const;

    bool isUserInteractionEnabled() const { return interactionEnabled_; }
    void setUserInteractionEnabled(bool enabled);
    // False when this view or any ancestor has interaction off.
    bool receivesTouches() const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    View* viewWithTag(int tag); // this view or the first descendant carrying the tag

    // Makes `view` a child shown on top of the others (moving it from any former parent).
    void addSubview(QWidget* view);
    View* superview() const;
    // Takes the view out of its parent and deletes it once control returns to the event loop.
    void removeFromSuperview();
    // Takes the view out of its parent and hands it to the caller.
    std::unique_ptr<View> detachFromSuperview();
    void endEditing(); // the focused descendant loses focus

    // Touches on this view, in its own coordinates; by default passed on to the superview.
    virtual void touchesBegan(const QPointF& point);
    virtual void touchesMoved(const QPointF& point);
    virtual void touchesEnded(const QPointF& point);
    virtual void touchesCancelled();

    // Called after the size changed; place the subviews here.
    virtual void layoutSubviews() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void paintBackground(QPainter& painter) const;
    // Room the widget takes beyond the frame for drawing that overflows it (a button's image
    // moved out by its insets); painting and touches are in frame coordinates regardless.
    void setPaintOutset(const QMarginsF& outset);
    QPointF outsetOrigin() const { return QPointF(outset_.left(), outset_.top()); }

private:
    friend class Animator;
    void applyGeometry();
    void applyOpacity();
    void applyMask();
    void applyInteraction();
    void setPresented(int property, const std::optional<QVariant>& value);

    QRectF frame_;
    QMarginsF outset_;
    QColor background_ = Qt::transparent;
    QPixmap pattern_;
    double cornerRadius_ = 0;
    bool clipsToBounds_ = false;
    double alpha_ = 1.0;
    QPointF translation_;
    std::optional<QRectF> presentedFrame_;
    std::optional<double> presentedAlpha_;
    std::optional<QPointF> presentedTranslation_;
    bool interactionEnabled_ = true;
    bool touching_ = false;
    int tag_ = 0;
    QGraphicsOpacityEffect* opacity_ = nullptr;
};

} // namespace ui
