// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Core/Contacts/ContactViewController.h"

#include "ContactsFixture.h"
#include "DKVoip/Core/Common/BaseNavigationController.h"
#include "DKVoip/Core/Common/CallScreen/CallViewController.h"
#include "DKVoip/Core/Contacts/DetailContactViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/SearchBar.h"
#include "Platform/UI/TabBar.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "support/ui/Touch.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using platform::AuthorizationStatus;

namespace {

class ContactListTest : public ContactsFixture {
protected:
    // The list as tab 0 of a tab bar, as the home screen shows it.
    void show() {
        // The list is wrapped in a navigation controller as the only tab. This is so tab-bar
        // hiding on push can be checked. settle() lets layout and the first reload finish before
        // any assertion.
        auto screen = std::make_unique<ContactViewController>();
        list = screen.get();
        auto nav = std::make_unique<BaseNavigationController>(std::move(screen));
        this->nav = nav.get();
        auto tabs = std::make_unique<ui::TabBarController>();
        this->tabs = tabs.get();
        std::vector<std::unique_ptr<ui::ViewController>> stacks;
        stacks.push_back(std::move(nav));
        tabs->setViewControllers(std::move(stacks), false);
        harness.window().setRootViewController(std::move(tabs));
        harness.settle();
    }
    ui::TableView* results() const { return list->searchDisplayC()->searchResultsTableView(); }
    void type(const QString& text) {
        // Tapping the field first starts the search display, so the results table exists before
        // any text arrives.
        tap(list->contactSearchBar()->textField());
        // Key events carrying the text, as an input method delivers Chinese characters.
        QLineEdit* edit = list->contactSearchBar()->textField()->lineEdit();
        for (const QChar c : text) {
            // Key_unknown with the character as event text makes the line edit insert it as plain
            // text, which is how composed input arrives.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        harness.settle();
    }
    QList<ui::TextRun> runsOf(const ui::Label* label) const { return label->runs(); }

    ContactViewController* list = nullptr;
    BaseNavigationController* nav = nullptr;
    ui::TabBarController* tabs = nullptr;
};

// True only when there are exactly as many runs as expected, each with the same start and length
// and pure red. An empty expectation requires no coloured runs at all.
bool sameRuns(const QList<ui::TextRun>& runs, const QList<std::pair<int, int>>& expected) {
    if (runs.size() != expected.size())
        return false;
    for (int i = 0; i < runs.size(); ++i)
        if (runs[i].start != expected[i].first || runs[i].length != expected[i].second ||
            runs[i].color != QColor(255, 0, 0))
            return false;
    return true;
}

TEST_F(ContactListTest, WithoutAccessNoSectionsNoIndexAndTheNotAuthorisedView) {
    // Denied access leaves the table with no sections and no index, and shows only the
    // not-authorised view.
    makeModel(somePeople(), AuthorizationStatus::Denied);
    show();
    ui::TableView* table = list->contactTableView();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->sectionIndexTitles().isEmpty());
    ASSERT_NE(list->noAuthorizedView(), nullptr);
    EXPECT_TRUE(list->noAuthorizedView()->isVisible());
    EXPECT_FALSE(list->noContactsView()->isVisible());
}

TEST_F(ContactListTest, BeforeTheFirstRebuildNoSectionsNoIndex) {
    // Held answers keep the book from replying, so no rebuild has happened yet. Releasing them at
    // the end lets the pending replies finish before teardown.
    book.setHoldAnswers(true);
    makeModel(somePeople(), AuthorizationStatus::NotDetermined);
    show();
    EXPECT_EQ(list->contactTableView()->numberOfSections(), 0);
    EXPECT_TRUE(list->contactTableView()->sectionIndexTitles().isEmpty());
    book.releaseAnswers();
}

TEST_F(ContactListTest, AnEmptyBookShowsNoContacts) {
    makeModel({});
    show();
    // Even an empty book yields 27 sections: one per letter plus "#" at 26. The index lists only
    // sections that have rows, so it stays empty.
    EXPECT_EQ(list->contactTableView()->numberOfSections(), 27);
    EXPECT_TRUE(list->contactTableView()->sectionIndexTitles().isEmpty());
    EXPECT_TRUE(list->noContactsView()->isVisible());
    EXPECT_FALSE(list->noAuthorizedView()->isVisible());
}

TEST_F(ContactListTest, SectionsIndexAndNamelessRows) {
    makeModel(somePeople());
    show();
    ui::TableView* table = list->contactTableView();
    EXPECT_EQ(table->numberOfSections(), 27);
    // Moss sorts under M, the two Chinese names under W and Z, and both nameless people under "#".
    EXPECT_EQ(table->sectionIndexTitles(), QStringList({"M", "W", "Z", "#"}));
    EXPECT_FALSE(list->noContactsView()->isVisible());
    // The nameless contact shows its first number; the one without numbers an empty row.
    EXPECT_EQ(rowTexts(table), QStringList({"Moss Mary", "王 五", "张 三", "18600001111", ""}));
    // Header heights: 0 for an empty section, 25 for a filled one (section 12 is M).
    EXPECT_EQ(list->heightForHeader(table, 0), 0); // "A" is empty
    EXPECT_EQ(list->heightForHeader(table, 12), 25);
}

TEST_F(ContactListTest, IndexJumpsByLetterPositionAndTheLabelHidesAfterThreeSeconds) {
    makeModel(somePeople());
    show();
    ui::TableView* table = list->contactTableView();
    const struct {
        const char* letter;
        int section;
    } cases[] = {{"M", 12}, {"W", 22}, {"Z", 25}, {"#", 26}};
    for (const auto& c : cases)
        EXPECT_EQ(list->sectionForSectionIndexTitle(table, c.letter, 0), c.section) << c.letter;
    EXPECT_TRUE(list->indexLabel()->isVisible());
    // The floating label shows the last letter chosen.
    EXPECT_EQ(list->indexLabel()->text(), "#");
    harness.advance(2999);
    EXPECT_TRUE(list->indexLabel()->isVisible());
    // It hides after exactly 3000 ms of fake time: still visible at 2999, gone at 3000.
    harness.advance(1);
    EXPECT_FALSE(list->indexLabel()->isVisible());
}

TEST_F(ContactListTest, SearchRowsColourTheMatchesRed) {
    makeModel(somePeople());
    show();
    const struct {
        const char* text;
        QStringList rows;
        QList<std::pair<int, int>> textRuns;   // of the first row's text
        QList<std::pair<int, int>> detailRuns; // of the first row's detail
    } cases[] = {
        {"张", {"张 三 zhangsan"}, {{0, 1}}, {}},
        {"zs", {"张 三 zhangsan"}, {{4, 1}, {9, 1}}, {}},
        {"138", {"张 三|13800138000"}, {}, {{0, 3}}},
    };
    for (const auto& c : cases) {
        // The bar is emptied before each query so the previous text does not prefix the new one.
        list->contactSearchBar()->setText({});
        type(c.text);
        ASSERT_TRUE(results()->isVisible()) << c.text;
        EXPECT_EQ(rowTexts(results()), c.rows) << c.text;
        ui::TableViewCell* first = results()->cellForRow({0, 0});
        ASSERT_NE(first, nullptr) << c.text;
        EXPECT_TRUE(sameRuns(first->textLabel()->runs(), c.textRuns)) << c.text;
        EXPECT_TRUE(sameRuns(first->detailTextLabel()->runs(), c.detailRuns)) << c.text;
        // Whenever something matches, the no-result view stays hidden and the results remain
        // scrollable.
        EXPECT_FALSE(list->noResultView()->isVisible()) << c.text;
        EXPECT_TRUE(results()->isScrollEnabled()) << c.text;
    }
}

TEST_F(ContactListTest, NoMatchShowsNoResultAndCancelEmptiesTheBar) {
    makeModel(somePeople());
    show();
    type("qqq");
    EXPECT_TRUE(list->noResultView()->isVisible());
    // With no match, scrolling is switched off under the no-result view.
    EXPECT_FALSE(results()->isScrollEnabled());
    tap(list->contactSearchBar()->cancelButton());
    harness.settle();
    EXPECT_EQ(list->contactSearchBar()->text(), "");
    EXPECT_FALSE(results()->isVisible());
    // Both analytics events are logged, in order: starting the search, then cancelling it.
    EXPECT_EQ(harness.analytics().events(),
              QStringList({"event Contacts/clickSearchbox", "event Contacts/cancelSearch"}));
}

TEST_F(ContactListTest, OpeningFromTheListSetsThePositionAndHidesTheTabBar) {
    makeModel(somePeople());
    show();
    // Section 25 is Z, whose only row is 张三 (record 1).
    list->contactTableView()->tapRow({25, 0});
    harness.settle();
    auto* detail = qobject_cast<DetailContactViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    // A list tap passes the record ID as the position string.
    EXPECT_EQ(detail->position(), "1");
    EXPECT_EQ(detail->detailContact().name, "张 三");
    // The tab bar hides even though the list's own hidesBottomBarWhenPushed is false.
    EXPECT_FALSE(tabs->tabBar()->isVisible());
    EXPECT_FALSE(list->hidesBottomBarWhenPushed());
    EXPECT_TRUE(harness.analytics().events().contains("event Contacts/contactsDetail"));
}

TEST_F(ContactListTest, OpeningFromTheResultsLeavesThePositionUnset) {
    makeModel(somePeople());
    show();
    type("zs");
    results()->tapRow({0, 0});
    harness.settle();
    auto* detail = qobject_cast<DetailContactViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    // Opening from the results leaves the position a null string, not just an empty one. The
    // contact is still record 1.
    EXPECT_TRUE(detail->position().isNull());
    EXPECT_EQ(detail->detailContact().recordID, 1);
}

TEST_F(ContactListTest, AVanishedContactOpensNothing) {
    makeModel(somePeople());
    show();
    type("王");
    QList<platform::Person> people = somePeople();
    people.removeAt(1); // 王五
    // The book is rebuilt without 王五 while his result row is still on screen.
    rebuildWith(people);
    results()->tapRow({0, 0});
    harness.settle();
    // Tapping the stale row pushes nothing, and the list stays on top.
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(ContactListTest, ReloadsAfterRebuildsWhileAnotherScreenHoldsTheDelegateSlot) {
    makeModel(somePeople());
    show();
    QObject picker;
    // Another object takes the model's single delegate slot. The list must still reload on each
    // rebuild.
    model->setContactManagerDelegate(&picker);
    QList<platform::Person> people = somePeople();
    people.append(person(9, "Adams", "Ann", {"13500000000"}));
    rebuildWith(people);
    // "Adams" lands in section A, so it becomes the first row.
    EXPECT_EQ(rowTexts(list->contactTableView()).value(0), "Adams Ann");
}

// The list over the real address book of this desktop: a folder of vCard files.
TEST_F(ContactListTest, ACardAddedToTheFolderShowsInTheList) {
    QTemporaryDir cards;
    const auto writeCard = [&cards](const QString& file, const QString& family,
                                    const QString& given, const QString& number) {
        QFile card(cards.filePath(file));
        ASSERT_TRUE(card.open(QIODevice::WriteOnly));
        // Each card holds only a vCard 3.0 header, an N line (family;given) and one TEL line.
        card.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:%1;%2;;;\r\nTEL:%3\r\n"
                                  "END:VCARD\r\n")
                       .arg(family, given, number)
                       .toUtf8());
    };
    writeCard("a.vcf", "王", "五", "13611112222");
    // The defaults point the desktop address book at the temporary folder and set its stored
    // authorisation value.
    harness.defaults()->setValue("AddressBook/Directory", cards.path());
    harness.defaults()->setValue("AddressBook/AuthorizationStatus", 3);
    // The model is built over the real address book factory instead of the fake book, and its
    // first rebuild is awaited before the list is shown.
    model = ContactManager::create([] { return platform::AddressBook::create(); }, index);
    modelScope = std::make_unique<platform::ScopedShared<ContactManager>>(*model);
    ASSERT_TRUE(rebuilds.waitForCount(1));
    show();
    EXPECT_EQ(rowTexts(list->contactTableView()), QStringList({"王 五"}));

    writeCard("b.vcf", "张", "三", "13800138000");
    // The folder watcher's settling delay runs on the fake scheduler.
    for (int i = 0; i < 100 && rebuilds.count() < 2; ++i) {
        QTest::qWait(20);
        harness.advance(100);
    }
    ASSERT_EQ(rebuilds.count(), 2);
    harness.settle();
    EXPECT_EQ(rowTexts(list->contactTableView()), QStringList({"王 五", "张 三"}));
}

// From the tab through the search to a call and back to the detail's history.
TEST_F(ContactListTest, ClickThroughFromSearchToCallAndBackToTheHistory) {
    makeModel(somePeople());
    show();
    type("zs");
    tap(results()->cellForRow({0, 0}));
    harness.settle();
    auto* detail = qobject_cast<DetailContactViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(tabs->tabBar()->isVisible());
    EXPECT_TRUE(detail->zlCallsArr().isEmpty());

    // Row 0 of the detail's number table is 张三's first number.
    tap(detail->contactTableView()->cellForRow({0, 0}));
    harness.settle();
    QPointer<CallViewController> call =
        qobject_cast<CallViewController*>(detail->presentedViewController());
    ASSERT_TRUE(call);
    // The call screen shows the contact's name in its number field.
    EXPECT_EQ(call->infoView()->number(), "张 三");
    const auto post = [](const QVariantMap& info) {
        platform::NotificationCenter::shared().post("VoIPEventNotification", {}, info);
    };
    post({{"KVoIPEvent", 5}}); // answered
    harness.advance(1000);
    post({{"KVoIPEvent", 3}, {"KVoIPEventInfo", 0}}); // ended
    // The extra fake time lets the ended call screen dismiss itself.
    harness.advance(3200);
    harness.settle();
    // This runs pending deleteLater calls, so the QPointer becomes null once the screen is really
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(call);
    EXPECT_EQ(nav->topViewController(), detail);
    ASSERT_EQ(detail->zlCallsArr().size(), 1);
    EXPECT_EQ(detail->zlCallsArr()[0][0].address, "13800138000");
    const QStringList rows = rowTexts(detail->detailTableView());
    ASSERT_EQ(rows.size(), 1);
    // Because 张三 has two numbers, the history row ends with the number that was dialled.
    EXPECT_TRUE(rows[0].endsWith("|13800138000")) << rows[0].toStdString();
}

} // namespace
