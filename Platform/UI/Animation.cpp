// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Animation.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/View.h"

#include <QPainter>
#include <QPointer>

namespace ui {

void animate(int ms, const std::function<void()>& changes, AnimationCompletion completion) {
    Animator::shared().animate(ms, changes, std::move(completion));
}

void animateTranslationX(View* view, const QList<double>& values, int ms) {
    if (!view)
        return;
    // The current y is kept, so only x moves: each value becomes a point (x, y).
    const double y = view->translation().y();
    QVariantList points;
    for (double x : values)
        points << QPointF(x, y);
    // addKeyframes ignores fewer than two values.
    Animator::shared().addKeyframes(view, Animator::Translation, points, ms);
}

namespace {

// A picture of the view laid over it, drawn squeezed horizontally by `scale`.
class SqueezeOverlay : public View {
public:
    // The overlay is a sibling placed on the view's frame and raised above it, so it covers the
    // view while the view itself is transparent.
    SqueezeOverlay(View* target, const QPixmap& picture)
        : View(target->frame(), target->parentWidget()), picture_(picture) {
        setUserInteractionEnabled(false);
        raise();
    }
    void setPicture(const QPixmap& picture) {
        picture_ = picture;
        update();
    }
    void setScale(double scale) {
        scale_ = scale;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A scale of 1 draws the picture at full width, and 0.5 draws it at half width centred.
        const double w = width() * scale_;
        painter.drawPixmap(QRectF((width() - w) / 2, 0, w, height()), picture_,
                           QRectF(picture_.rect()));
    }

private:
    QPixmap picture_;
    double scale_ = 1.0;
};

} // namespace

void transition(View* view, TransitionStyle, int ms, const std::function<void()>& changes,
                AnimationCompletion completion) {
    // With no view, no parent or no duration, the changes and a completion of true happen at once;
    // the style is never used.
    if (!view || !view->parentWidget() || ms <= 0) {
        if (changes)
            changes();
        if (completion)
            completion(true);
        return;
    }
    // The picture is grabbed before alpha drops to 0, so the overlay shows the view as it was.
    QPointer<SqueezeOverlay> overlay = new SqueezeOverlay(view, view->grab());
    QPointer<View> target = view;
    view->setAlpha(0.0);
    constexpr int kSteps = 10;
    // 400 ms gives 20 ms steps at 20, 40, …, 400 ms, while 10 ms floors to 1 ms steps and finishes
    // in 20 ms.
    const int stepMs = std::max(1, ms / (2 * kSteps));
    auto& scheduler = platform::Scheduler::shared();
    for (int step = 1; step <= 2 * kSteps; ++step) {
        scheduler.after(step * stepMs, overlay, [=] {
            // At step 10 the scale is 0, so the picture is fully squeezed. The changes run, and
            // the new look is grabbed with alpha briefly back at 1.
            if (step == kSteps && target) {
                if (changes)
                    changes();
                target->setAlpha(1.0);
                overlay->setPicture(target->grab());
                target->setAlpha(0.0);
            }
            // The scale is |step−10|/10: 0.9 at step 1, 0 at step 10 and 1 at step 20.
            overlay->setScale(std::abs(step - kSteps) / double(kSteps));
            // The last step shows the real view again, removes the overlay and reports completion.
            if (step == 2 * kSteps) {
                if (target)
                    target->setAlpha(1.0);
                overlay->deleteLater();
                if (completion)
                    completion(true);
            }
        });
    }
}

} // namespace ui
