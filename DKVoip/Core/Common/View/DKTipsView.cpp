// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Common/View/DKTipsView.h"

#include "Platform/UI/Font.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Images.h"
#include "Platform/UI/Label.h"

namespace {

// Each tip line is clear, centred horizontally and white, with the font chosen by the caller;
// `parent` owns the label as its child.
ui::Label* tipLabel(ui::View* parent, const QRectF& frame, const QString& text, const QFont& font) {
    auto* label = new ui::Label(frame, parent);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setTextColor(Qt::white);
    label->setFont(font);
    label->setText(text);
    return label;
}

} // namespace

// The plain form only clears the background; the typed form builds on it.
DKTipsView::DKTipsView(const QRectF& frame) : ui::View(frame) {
    setBackgroundColor(Qt::transparent);
}

DKTipsView::DKTipsView(const QRectF& frame, unsigned type) : DKTipsView(frame) {
    const double w = frame.width();
    // Centres a child across this view's width at the given top. For example, width 320 and a
    // 120-wide child give x 100.
    const auto centred = [w](double y, double width, double height) {
        return QRectF((w - width) / 2, y, width, height);
    };
    const QFont bold = ui::boldSystemFont(16);
    // Each case puts a picture at the top and bold text below it. In case 0 the label sits right
    // under a 60-high picture. In case 1 it sits right under a 62-high one, and in case 2 lower,
    // at 78.
    switch (type) {
    case 0:
        (new ui::ImageView(centred(0, 62, 60), this))->setImage(ui::Images::named("noCalls"));
        tipLabel(this, centred(60, 120, 44), QStringLiteral("暂无通话记录"), bold);
        break;
    case 1:
        (new ui::ImageView(centred(0, 62, 62), this))->setImage(ui::Images::named("noContacts"));
        tipLabel(this, centred(62, 120, 44), QStringLiteral("暂无联系人"), bold);
        break;
    case 2: {
        (new ui::ImageView(centred(0, 62, 62), this))
            ->setImage(ui::Images::named("noContactAuthorized"));
        tipLabel(this, centred(78, 240, 44), QStringLiteral("未授权ZOdu访问通讯录"), bold);
        // Case 2 adds a detail of up to three lines at y 112, in a regular font and white at 80%
        // opacity, below the bold line.
        ui::Label* detail =
            tipLabel(this, centred(112, 280, 80),
                     QStringLiteral("要显示联系人，请前往系统的“设置”，依次选择“隐私” > “通讯录”，"
                                    "然后允许ZOdu访问通讯录"),
                     ui::systemFont(16));
        detail->setNumberOfLines(3);
        detail->setTextColor(QColor::fromRgbF(1, 1, 1, 0.8));
        break;
    }
    case 3: {
        // Case 3 is sized from the picture's device-independent size, not from the frame. Its box
        // sits at the view's origin and is 35 points taller than the picture to make room for the
        // label.
        const QPixmap picture = ui::Images::named("searchbar_noresult");
        const QSizeF size = picture.deviceIndependentSize();
        auto* box = new ui::View(QRectF(0, 0, size.width(), size.height() + 35), this);
        // The box and its contents take no touches.
        box->setUserInteractionEnabled(false);
        (new ui::ImageView(QRectF(0, 0, size.width(), size.height()), box))->setImage(picture);
        ui::Label* label = tipLabel(box, QRectF(0, size.height() + 5, size.width(), 30),
                                    QStringLiteral("无结果"), ui::systemFont(18));
        label->setBackgroundColor(Qt::transparent);
        break;
    }
    // Any other type adds nothing and leaves the clear view of the plain constructor.
    default:
        break;
    }
}
