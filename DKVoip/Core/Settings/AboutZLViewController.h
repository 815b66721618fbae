// SPDX-License-Identifier: GPL-3.0-or-later
// The about page: version, usage note, the manual update check (connect ID 22) with its own
// dialogs, and logout behind a confirmation. Main thread only.
#pragma once

#include "DKNetLibrary/Network/Connection_Parser_Delegate.h"
#include "DKVoip/Core/Common/BaseViewController.h"

class ActivityButton;

namespace ui {
class ActivityIndicator;
class Button;
class Label;
} // namespace ui

class AboutZLViewController : public BaseViewController, public Connection_Parser_Delegate {
    Q_OBJECT
public:
    static constexpr int kConnectID = 22;

    explicit AboutZLViewController(QObject* parent = nullptr);

    void viewDidLoad() override;

    void exitOut();
    void checkVer();
    void checkVerButtonTouchInsede();
    void sentAppConfigRequest(QObject* sender);
    void callBackWithConnectID(int connectID, const QVariant& data, int netState) override;
    static QString getAppAddress();
    void startActivity();
    void stopAcivity();

    ActivityButton* verCheckButton() const { return verCheckButton_; }
    ui::ActivityIndicator* indicator() const;
    ui::Button* exitButton() const { return exitButton_; }
    ui::Label* versionLabel() const { return versionLabel_; }
    ui::Label* noteLabel() const { return noteLabel_; }

private:
    void showUpdate(int versionState, const QString& address);
    void alert(const QString& title, const QString& message);

    ActivityButton* verCheckButton_ = nullptr;
    ui::Button* exitButton_ = nullptr;
    ui::Label* versionLabel_ = nullptr;
    ui::Label* noteLabel_ = nullptr;
};
