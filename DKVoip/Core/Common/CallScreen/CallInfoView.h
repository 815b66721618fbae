// SPDX-License-Identifier: GPL-3.0-or-later
// The call screen's two text lines: the callee (name, number or typed keys) and the status
// (empty while calling, the talk time, "通话结束"). Main thread only.
#pragma once

#include "Platform/UI/Label.h"

#include <QPointer>

class CallInfoView : public ui::View {
    Q_OBJECT
public:
    explicit CallInfoView(const QRectF& frame, QWidget* parent = nullptr);
    static CallInfoView* initWithDefaultSize(); // (0, 0, 320, 96)
    ~CallInfoView() override;

    // A label in the common style: clear, white, centred, shrinking to 15 points, then cut at
    // the head.
    static ui::Label* createLabel(const QRectF& frame, const QFont& font);

    QString number() const { return number_; }
    void setNumber(const QString& number);
    void refreshNumber(const QString& number) { setNumber(number); }
    QString status() const;
    void setStatus(const QString& status);

    ui::Label* numberLabel() const { return numberLabel_; }
    ui::Label* statusLabel() const { return statusLabel_; }

private:
    QString number_;
    QPointer<ui::Label> numberLabel_;
    QPointer<ui::Label> statusLabel_;
};
