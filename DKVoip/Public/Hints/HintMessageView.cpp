// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Public/Hints/HintMessageView.h"

#include "Platform/UI/Font.h"

#include <QPointer>

namespace {

// A function-local static holds the pointer; QPointer turns null when the label is destroyed, so
// the next showMessage builds a new one.
QPointer<HintMessageView>& sharedHint() {
    static QPointer<HintMessageView> hint;
    return hint;
}

} // namespace

HintMessageView::HintMessageView(const QRectF& frame) : ui::Label(frame) {}

HintMessageView* HintMessageView::shared() {
    return sharedHint();
}

void HintMessageView::showMessage(const QString& text, ui::View* view, const QRectF& frame) {
    QPointer<HintMessageView>& hint = sharedHint();
    if (!hint) {
        hint = new HintMessageView(QRectF());
        hint->setTextAlignment(Qt::AlignHCenter);
        hint->setTextColor(QColor::fromRgbF(1.0, 0, 0, 0.7));
        hint->setBackgroundColor(Qt::transparent);
        hint->setFont(ui::systemFont(14));
    }
    hint->setText(text);
    hint->setFrame(frame);
    // Without a view the text and frame still change, but the label is not moved into any view.
    if (view)
        view->addSubview(hint);
}
