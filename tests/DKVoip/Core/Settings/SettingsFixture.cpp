// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFixture.h"

#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "support/NotificationSpy.h"

#include <QApplication>

// Builds each settings test's world. The constructor grants address-book access and builds an
// empty model. setPeople resets the shared scope before the model it refers to, reseeds the fake
// book, then creates a fresh ContactManager over the NullIndex and installs it as the shared
// instance. It waits up to 5 s for an "ABAddressBookGet" post, with the spy set up before creation
// so an early post is caught. showRoot wraps a screen in a BaseNavigationController at the window
// root and settles; nav and top read it back, and top gives null when the root is not a navigation
// controller. The other helpers scan visible labels, format the last visible alert and run
// deferred deletions.
SettingsFixture::SettingsFixture() {
    book_.setStatus(platform::AuthorizationStatus::Authorized);
    setPeople({});
}

SettingsFixture::~SettingsFixture() = default;

void SettingsFixture::showRoot(std::unique_ptr<ui::ViewController> screen) {
    harness.window().setRootViewController(
        std::make_unique<BaseNavigationController>(std::move(screen)));
    harness.settle();
}

ui::NavigationController* SettingsFixture::nav() {
    return qobject_cast<ui::NavigationController*>(harness.window().rootViewController());
}

ui::ViewController* SettingsFixture::top() {
    ui::NavigationController* n = nav();
    return n ? n->topViewController() : nullptr;
}

void SettingsFixture::setPeople(const QList<platform::Person>& people) {
    modelScope_.reset();
    model_.reset();
    book_.setPeople(people);
    NotificationSpy rebuilt(QStringLiteral("ABAddressBookGet"));
    model_ = ContactManager::create(book_.factory(), index_);
    modelScope_ = std::make_unique<platform::ScopedShared<ContactManager>>(*model_);
    EXPECT_TRUE(rebuilt.waitForCount(1, 5000));
}

platform::Person SettingsFixture::person(int id, const QString& name, const QStringList& phones) {
    platform::Person p;
    p.recordID = id;
    p.firstName = name;
    p.phones = phones;
    return p;
}

bool SettingsFixture::labelShown(const QString& text) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* label = qobject_cast<ui::Label*>(widget);
        if (label && label->text() == text && label->isVisible())
            return true;
    }
    return false;
}

QString SettingsFixture::topAlertText() {
    const QList<ui::AlertView*> alerts = ui::AlertView::visibleAlerts();
    if (alerts.isEmpty())
        return {};
    const ui::AlertView* alert = alerts.constLast();
    QStringList buttons;
    for (int i = 0; i < alert->numberOfButtons(); ++i)
        buttons << alert->buttonTitleAtIndex(i);
    return alert->title() + '|' + alert->message() + '|' + buttons.join(',');
}

void SettingsFixture::flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
