// SPDX-License-Identifier: GPL-3.0-or-later
// The SMS invitation picker: one row per address-book number, single and all selection, and
// the platform composer with the invitation text; a sent message asks for the
// "ios_share_sms_friends" credit. Main thread only.
#pragma once

#include "DKVoip/Core/Common/BaseViewController.h"
#include "DKVoip/Public/AddressBook/ContactManagerDelegate.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/MessageComposer.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"

#include <QPointer>
#include <QStringList>

namespace ui {
class Label;
class TableView;
} // namespace ui

// Serves as data source and delegate for its own contact table, and as the contact manager's
// delegate for the arrival callback.
class SMSViewController : public BaseViewController,
                          public ContactManagerDelegate,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit SMSViewController(QObject* parent = nullptr);
    // Deletes the all-select button, which belongs to the navigation bar rather than to this
    // controller.
    ~SMSViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getContacts();
    void AllContactsArrived(ContactManager* manager, const QList<ZLContact>& list) override;

    int numberOfSections(ui::TableView* table) override;
    int numberOfRows(ui::TableView* table, int section) override;
    ui::TableViewCell* cellForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    double heightForRow(ui::TableView* table, const ui::IndexPath& ip) override;
    QStringList sectionIndexTitles(ui::TableView* table) override;
    int sectionForSectionIndexTitle(ui::TableView* table, const QString& title, int index) override;
    void didSelectRow(ui::TableView* table, const ui::IndexPath& ip) override;

    void selectButtonAction(ui::Button* sender);
    void allSelectButtonAction(ui::Button* sender);
    void senderButtonAction(ui::Button* sender);
    void showSMSPicker();
    void displaySMSComposerSheet();
    void messageComposeFinished(ui::MessageComposer::Result result);
    void shareRequest();
    void back();
    void createIndexLabel();
    void hideIndexLabel();
    // Builds the invitation text with the deployment's short link.
    static QString smsBody();

    // True from a select all until it is cancelled. It decides which branch allSelectButtonAction
    // takes.
    bool Selectflag() const { return selectflag_; }
    const QStringList& selectArray() const { return selectArray_; }
    // One character per section, in section order. It feeds the index titles and the
    // letter-to-section lookup.
    const QString& indexTitle() const { return indexTitle_; }
    // Outer index is the section and inner index the row, parallel to contactsName_.
    const QList<QStringList>& contactsPhone() const { return contactsPhone_; }
    ui::TableView* contactView() const { return contactView_; }
    ui::Button* senderButton() const { return senderButton_; }
    ui::Button* allSelectButton() const { return allSelectButton_; }
    ui::Label* indexLabel() const { return indexLabel_; }

private:
    void updateSenderTitle();
    // Returns a null string when the button is not inside a cell of the contact table.
    QString numberOfButton(const ui::Button* button) const;

    // The large letter overlay shown while the section index is touched.
    ui::Label* indexLabel_ = nullptr;
    bool selectflag_ = false;
    ui::TableView* contactView_ = nullptr;
    ui::Label* titleLabel_ = nullptr;
    ui::Button* senderButton_ = nullptr;
    QString indexTitle_;
    QList<QStringList> contactsName_;
    QList<QStringList> contactsPhone_;
    // Selected numbers, which become the recipients. After a select all, a number listed twice
    // appears twice.
    QStringList selectArray_;
    QPointer<ui::Button> allSelectButton_; // lives on the shared navigation bar
    // Handle of the pending overlay hide. It is 0 until the first one is scheduled and is
    // cancelled before each new one.
    platform::Scheduler::Handle hideIndex_ = 0;
};
