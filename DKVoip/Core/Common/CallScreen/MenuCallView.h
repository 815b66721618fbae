// SPDX-License-Identifier: GPL-3.0-or-later
// The call screen's four-button menu (recent calls, mute, keypad, speaker): it lays the
// buttons out and reports taps; their selected states are the call screen's. Main thread only.
#pragma once

#include "DKVoip/Core/Common/CallScreen/PushButton.h"
#include "Platform/UI/DelegatePointer.h"
#include "Platform/UI/View.h"

#include <array>

class MenuCallViewDelegate {
public:
    virtual ~MenuCallViewDelegate() = default;
    virtual void menuButtonClicked(int position) = 0;
};

class MenuCallView : public ui::View {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 4;
    static constexpr double kButtonSize = 76;

    explicit MenuCallView(const QRectF& frame = {}, QWidget* parent = nullptr);

    // Positions above 3 are ignored; a null image or title leaves that part unchanged.
    void setTitle(const QString& title, const QPixmap& image, const QPixmap& selImage,
                  int position);
    PushButton* buttonAtPosition(int position) const; // null outside 0...3

    // `lifetime` is the QObject whose destruction clears the delegate.
    void setDelegate(MenuCallViewDelegate* delegate, QObject* lifetime);
    void clicked(const PushButton* sender);

private:
    void preloadButtons();

    std::array<PushButton*, kButtonCount> buttons_{};
    ui::DelegatePointer<MenuCallViewDelegate> delegate_;
};
