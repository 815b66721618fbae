// SPDX-License-Identifier: GPL-3.0-or-later
// The stored access answer and the one-time question, with real message boxes.
#include "Platform/AddressBook/AddressBookAccess.h"

#include "support/QtPrinters.h"
#include "support/TempUserDefaults.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using platform::AddressBookAccess;
using platform::AuthorizationStatus;

// Collects answers, which arrive on worker threads.
struct Answers {
    // Callbacks run on worker threads, so the counts are atomic. onMainThread only ever turns
    // true, recording whether any answer arrived on the main thread.
    std::function<void(bool)> callback() {
        return [this](bool granted) {
            onMainThread = onMainThread || QThread::currentThread() == qApp->thread();
            (granted ? yes : no).fetch_add(1);
        };
    }
    // qWaitFor runs the event loop while it waits, up to 5 seconds, which the message box and
    // queued work need in order to progress.
    bool waitFor(int count) {
        return QTest::qWaitFor([&] { return yes + no >= count; }, 5000);
    }
    std::atomic<int> yes{0};
    std::atomic<int> no{0};
    std::atomic<bool> onMainThread{false};
};

// The one-time question is a visible top-level QMessageBox, so collecting those finds any prompt
// that is showing.
QList<QMessageBox*> prompts() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

// A stored 2 means Denied and 3 means Authorized; a missing value or any other value, 1 included,
// is NotDetermined. A true restriction key turns a stored 3 into Restricted, while false leaves it
// Authorized.
TEST(AddressBookAccessTest, StatusComesFromTheStoredAnswer) {
    const struct {
        QVariant stored;
        QVariant restricted;
        AuthorizationStatus expected;
    } cases[] = {
        {{}, {}, AuthorizationStatus::NotDetermined}, {2, {}, AuthorizationStatus::Denied},
        {3, {}, AuthorizationStatus::Authorized},     {7, {}, AuthorizationStatus::NotDetermined},
        {1, {}, AuthorizationStatus::NotDetermined}, // only the restriction key restricts
        {3, true, AuthorizationStatus::Restricted},   {3, false, AuthorizationStatus::Authorized},
    };
    for (const auto& c : cases) {
        // A fresh TempUserDefaults per case keeps one case's keys out of the next.
        TempUserDefaults defaults;
        if (c.stored.isValid())
            defaults->setValue(QStringLiteral("AddressBook/AuthorizationStatus"), c.stored);
        if (c.restricted.isValid())
            defaults->setValue(QStringLiteral("AddressBook/Restricted"), c.restricted);
        EXPECT_EQ(AddressBookAccess::status(), c.expected) << c.stored.toString().toStdString();
    }
}

// With an answer stored, request replies on a worker thread without prompting. A restriction makes
// even a stored 3 answer no.
TEST(AddressBookAccessTest, AStoredAnswerIsGivenOnAWorkerWithoutAsking) {
    const struct {
        int stored;
        bool restricted;
        bool granted;
    } cases[] = {{2, false, false}, {3, false, true}, {3, true, false}};
    for (const auto& c : cases) {
        TempUserDefaults defaults;
        defaults->setValue(QStringLiteral("AddressBook/AuthorizationStatus"), c.stored);
        defaults->setValue(QStringLiteral("AddressBook/Restricted"), c.restricted);
        AddressBookAccess access;
        Answers answers;
        access.request(answers.callback());
        EXPECT_TRUE(prompts().isEmpty());
        ASSERT_TRUE(answers.waitFor(1));
        EXPECT_EQ(answers.yes.load(), c.granted ? 1 : 0);
        EXPECT_FALSE(answers.onMainThread.load());
    }
}

// Both pending callbacks get the clicked answer, so yes counts 2 for 好 and 0 for 不允许.
TEST(AddressBookAccessTest, TheFirstRequestAsksOnceAndStoresTheAnswer) {
    const struct {
        QString button;
        bool granted;
        int stored;
    } cases[] = {{QStringLiteral("好"), true, 3}, {QStringLiteral("不允许"), false, 2}};
    for (const auto& c : cases) {
        TempUserDefaults defaults;
        AddressBookAccess access;
        Answers answers;
        access.request(answers.callback());
        // A second request made before the user answers must share the first prompt rather than
        // open another.
        access.request(answers.callback());

        const QList<QMessageBox*> boxes = prompts();
        ASSERT_EQ(boxes.size(), 1);
        QMessageBox* box = boxes.first();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("通讯录"));
        EXPECT_EQ(box->text(), QStringLiteral("“ZOdu”想访问您的通讯录"));
        QStringList titles;
        QPushButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            titles.append(button->text());
            if (button->text() == c.button)
                chosen = qobject_cast<QPushButton*>(button);
        }
        // Sorted because QMessageBox arranges buttons according to the platform's style.
        titles.sort();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("不允许"), QStringLiteral("好")}));
        EXPECT_EQ(answers.yes + answers.no, 0); // nothing before the user answers
        ASSERT_NE(chosen, nullptr);
        chosen->click();

        ASSERT_TRUE(answers.waitFor(2));
        EXPECT_EQ(answers.yes.load(), c.granted ? 2 : 0);
        EXPECT_FALSE(answers.onMainThread.load());
        // Yes is stored as 3 and no as 2, the same values that status reads.
        EXPECT_EQ(defaults->integerForKey(QStringLiteral("AddressBook/AuthorizationStatus")),
                  c.stored);
        // Lets pending events run so the answered box is closed before prompts is checked.
        QTest::qWait(0);
        EXPECT_TRUE(prompts().isEmpty());

        access.request(answers.callback()); // answered from the store now
        EXPECT_TRUE(prompts().isEmpty());
        ASSERT_TRUE(answers.waitFor(3));
    }
}

} // namespace
