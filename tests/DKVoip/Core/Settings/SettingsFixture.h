// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screens' test fixture: the screen harness, an address-book model over the fake
// address book, and a navigation stack to show a screen in. Main thread.
#pragma once

#include "DKVoip/Public/AddressBook/ContactIndex.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "Platform/Foundation/Shared.h"
#include "support/FakeAddressBook.h"
#include "support/ui/ScreenHarness.h"

#include <gtest/gtest.h>
#include <memory>

namespace ui {
class NavigationController;
class ViewController;
} // namespace ui

class SettingsFixture : public ::testing::Test {
protected:
    SettingsFixture();
    ~SettingsFixture() override;

    // `screen` as the root of a navigation stack at the window's root; returns it.
    template <class T> T* show(std::unique_ptr<T> screen) {
        T* raw = screen.get();
        showRoot(std::move(screen));
        return raw;
    }
    ui::NavigationController* nav();
    ui::ViewController* top();

    // The address-book model over `people`, once it has rebuilt.
    void setPeople(const QList<platform::Person>& people);
    static platform::Person person(int id, const QString& name, const QStringList& phones);

    // Whether a visible label anywhere shows `text` (toasts live on the window's overlay).
    static bool labelShown(const QString& text);
    static QString topAlertText();
    static void flushDeletes(); // runs the deferred deletions (closed screens, faded toasts) //
                                // "title|message|button,button", empty without an alert

    ScreenHarness harness;

private:
    class NullIndex : public ContactIndex {
    public:
        void AddContact(int, const QString&, const QStringList&) override {}
        void ReplaceContact(int, const QString&, const QStringList&) override {}
        void DeleteContact(int) override {}
    };
    void showRoot(std::unique_ptr<ui::ViewController> screen);

    FakeAddressBook book_;
    NullIndex index_;
    std::unique_ptr<ContactManager> model_;
    std::unique_ptr<platform::ScopedShared<ContactManager>> modelScope_;
};
