// SPDX-License-Identifier: GPL-3.0-or-later
// The address-book model over a fake address book, with a recording index in place of the
// search index; and once with the real search index.
#include "DKVoip/Public/AddressBook/ContactManager.h"

#include "DKVoip/Public/AddressBook/ContactManagerDelegate.h"
#include "DKVoip/Public/AddressBook/PinyinFirstLetter.h"
#include "DKVoip/Public/AddressBook/SearchCoreContactIndex.h"
#include "DKVoip/Public/SearchCore/SearchCoreManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Shared.h"
#include "support/FakeAddressBook.h"
#include "support/NotificationSpy.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using platform::AuthorizationStatus;
using platform::Person;

// Name of the notification the model posts after each rebuild. The spy counts it, and one test
// also observes it directly.
const QString kRebuilt = QStringLiteral("ABAddressBookGet");

// Builds a record with only the fields these tests use; everything else keeps its default.
Person person(qint32 id, const QString& last, const QString& first = {},
              const QStringList& phones = {}, const QString& organization = {}) {
    Person p;
    p.recordID = id;
    p.lastName = last;
    p.firstName = first;
    p.phones = phones;
    p.organization = organization;
    return p;
}

// Stands in for the search index by logging each call as a string, so tests can compare the exact
// order of calls. With the name "Cy " and phones ["1"], AddContact logs "add 3 Cy  1". Phones are
// joined by commas.
class RecordingIndex : public ContactIndex {
public:
    void AddContact(int id, const QString& name, const QStringList& phones) override {
        calls.append(QStringLiteral("add %1 %2 %3").arg(id).arg(name, phones.join(u',')));
    }
    void ReplaceContact(int id, const QString& name, const QStringList& phones) override {
        calls.append(QStringLiteral("replace %1 %2 %3").arg(id).arg(name, phones.join(u',')));
    }
    void DeleteContact(int id) override { calls.append(QStringLiteral("delete %1").arg(id)); }
    void ContactsFiled() override { calls.append(QStringLiteral("filed")); }

    QStringList calls;
};

// A screen that hears the rebuilds; `events` is shared with the notification observer.
class Screen : public QObject, public ContactManagerDelegate {
public:
    // events is held by reference, so the list must outlive the Screen. Several Screens and the
    // notification observer append to the same list.
    explicit Screen(QStringList& events, const QString& name) : events_(events), name_(name) {}
    // Each call logs one entry as name, list size, then "main" or "other" depending on which
    // thread delivered it, for example "second 0 main".
    void AllContactsArrived(ContactManager* manager, const QList<ZLContact>& list) override {
        events_.append(QStringLiteral("%1 %2 %3")
                           .arg(name_)
                           .arg(list.size())
                           .arg(QThread::currentThread() == qApp->thread() ? "main" : "other"));
        lastManager = manager;
    }
    ContactManager* lastManager = nullptr;

private:
    QStringList& events_;
    QString name_;
};

// Each test gets a fresh fake book, recording index and spy. Models are locals in the tests, so
// they are destroyed before these members.
class ContactManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<ContactManager> makeModel() {
        return ContactManager::create(book.factory(), index);
    }
    // Runs the loop until the model has rebuilt `count` times in all.
    bool rebuilt(int count) { return rebuilds.waitForCount(count, 5000); }
    // Lets queued answers arrive when none should lead to a rebuild.
    void settle() {
        // waitForDone lets the fake book's background answers finish. Two event passes then
        // deliver anything they queued to the main thread, including events queued by an event
        // delivered in the first pass.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Section lists hold record IDs as strings. This returns the first section whose list contains
    // the ID, or an empty string if none does.
    QString sectionOf(const ContactManager& model, int id) const {
        for (auto it = model.sectionDict().cbegin(); it != model.sectionDict().cend(); ++it)
            if (it.value().contains(QString::number(id)))
                return it.key();
        return {};
    }

    FakeAddressBook book;
    RecordingIndex index;
    // The spy counts from fixture start, so rebuilt(2) means one more rebuild after the first.
    NotificationSpy rebuilds{kRebuilt};
};

// changeString keeps only ASCII digits, then drops at most one leading prefix. "17951" or "12593"
// goes only when enough digits follow; eight digits are too few. "86" goes from 12 digits but not
// from 11. After "86" is removed, no second prefix is stripped.
TEST(ChangeString, KeepsDigitsAndDropsOneKnownPrefix) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"+86 138-0013-8000", "13800138000"},
        {"1795113800138000", "13800138000"},
        {"1259313800138000", "13800138000"},
        {"861234567890", "1234567890"},             // 12 digits: "86" goes, 10 stay
        {"86123456789", "86123456789"},             // 11 digits: kept
        {"861795113800138000", "1795113800138000"}, // only "86" goes
        {"(010) 6555-1234", "01065551234"},
        {"17951 123", "17951123"}, // too short for a prefix
        {"n/a", ""},
        {"", ""},
        {"１２３ 4", "4"}, // full-width digits are not "0"-"9"
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactManager::changeString(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

// Characters from the table give a lowercase letter. ASCII letters map to themselves, keeping
// their case. Everything else gives "#": accented Latin, digits, space, U+9FA6 past the table,
// U+3400, and a lone high surrogate.
TEST(PinyinFirstLetter, ChineseByTableLatinByItselfElseHash) {
    const struct {
        char16_t unit;
        char16_t letter;
    } cases[] = {
        {u'一', u'y'}, {u'丁', u'd'}, {u'王', u'w'},  {u'李', u'l'},  {u'张', u'z'},
        {u'单', u'd'}, {u'曾', u'c'}, {u'A', u'A'},   {u'z', u'z'},   {u'É', u'#'},
        {u'3', u'#'},  {u' ', u'#'},  {0x9FA6, u'#'}, {0x3400, u'#'}, {0xD840, u'#'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pinyinFirstLetter(c.unit), QChar(c.letter)) << int(c.unit);
}

// The name is "last first" whenever there is a last name, so the space stays even with no first
// name ("Li "). Without a last name it is the first name; without either it is the organization;
// with nothing at all it is " ". The section is the first character's letter, uppercased, or "#".
TEST_F(ContactManagerTest, NamesAndSections) {
    const struct {
        Person who;
        QString name;
        QString section;
    } cases[] = {
        {person(1, QStringLiteral("Li")), QStringLiteral("Li "), QStringLiteral("L")},
        {person(2, {}, QStringLiteral("anna")), QStringLiteral("anna"), QStringLiteral("A")},
        {person(3, {}, {}, {}, QStringLiteral("Acme")), QStringLiteral("Acme"),
         QStringLiteral("A")},
        {person(4, {}), QStringLiteral(" "), QStringLiteral("#")},
        {person(5, {}, QStringLiteral("3M")), QStringLiteral("3M"), QStringLiteral("#")},
        {person(6, {}, QStringLiteral("Émile")), QStringLiteral("Émile"), QStringLiteral("#")},
        {person(7, QStringLiteral("\u9FB4")), QStringLiteral("\u9FB4 "), QStringLiteral("#")},
        {person(8, {}, QStringLiteral("zhang")), QStringLiteral("zhang"), QStringLiteral("Z")},
        {person(9, QStringLiteral("张"), QStringLiteral("三")), QStringLiteral("张 三"),
         QStringLiteral("Z")},
        {person(10, QStringLiteral("曾")), QStringLiteral("曾 "), QStringLiteral("C")},
        {person(11, QStringLiteral("Smith"), QStringLiteral("John"), {}, QStringLiteral("Acme")),
         QStringLiteral("Smith John"), QStringLiteral("S")},
    };
    QList<Person> people;
    for (const auto& c : cases)
        people.append(c.who);
    book.setPeople(people);
    const auto model = makeModel();
    ASSERT_TRUE(rebuilt(1));

    // All 26 letters plus "#" are present after a rebuild, even with no contacts in them, and "#"
    // comes last.
    EXPECT_EQ(model->sectionArray().join(QString()), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ#"));
    EXPECT_EQ(model->sectionDict().keys().size(), 27);
    EXPECT_TRUE(model->listContacts().isEmpty());
    ASSERT_EQ(model->contactDic().size(), int(std::size(cases)));
    for (const auto& c : cases) {
        EXPECT_EQ(model->contactDic().value(c.who.recordID).name, c.name) << c.who.recordID;
        EXPECT_EQ(sectionOf(*model, c.who.recordID), c.section) << c.who.recordID;
    }
    // The nameless record still reaches the index under the name " " with no phones.
    EXPECT_TRUE(index.calls.contains(QStringLiteral("add 4   "))); // nameless, still indexed
}

// Within a section, IDs keep the address book's order (9, 2, 5), not numeric order. phoneArray
// holds changeString results, so "-" becomes "". contactPhoneDic is keyed by normalized number,
// and a later record overwrites an earlier one: 5 takes 13800138000 from 9.
TEST_F(ContactManagerTest, SectionsKeepAddressBookOrderAndTheLaterPersonWinsANumber) {
    book.setPeople(
        {person(9, QStringLiteral("Zoe"), {}, {QStringLiteral("+86 138 0013 8000")}),
         person(2, QStringLiteral("Zack"), {}, {QStringLiteral("110"), QStringLiteral("-")}),
         person(5, QStringLiteral("Zed"), {}, {QStringLiteral("13800138000")})});
    const auto model = makeModel();
    ASSERT_TRUE(rebuilt(1));

    EXPECT_EQ(model->sectionDict().value(QStringLiteral("Z")),
              (QStringList{QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_EQ(model->contactDic().value(9).phoneArray, QStringList{QStringLiteral("13800138000")});
    EXPECT_EQ(model->contactDic().value(2).phoneArray,
              (QStringList{QStringLiteral("110"), QString()}));
    EXPECT_EQ(model->contactPhoneDic().value(QStringLiteral("13800138000")).recordID, 5);
    EXPECT_EQ(model->contactPhoneDic().value(QStringLiteral("110")), model->contactDic().value(2));
    EXPECT_EQ(model->contactPhoneDic().size(), 3); // "13800138000", "110" and ""
}

// On a second rebuild, IDs seen before are replaced even when unchanged (3), new IDs are added in
// book order, vanished IDs are deleted after those, and "filed" ends the batch. Each load makes a
// new book handle.
TEST_F(ContactManagerTest, ARebuildKeepsTheIndexInStep) {
    book.setPeople({person(1, QStringLiteral("Ann")), person(2, QStringLiteral("Bob")),
                    person(3, QStringLiteral("Cy"), {}, {QStringLiteral("1")})});
    const auto model = makeModel();
    ASSERT_TRUE(rebuilt(1));
    EXPECT_EQ(index.calls,
              (QStringList{QStringLiteral("add 1 Ann  "), QStringLiteral("add 2 Bob  "),
                           QStringLiteral("add 3 Cy  1"), QStringLiteral("filed")}));
    index.calls.clear();

    book.setPeople({person(1, QStringLiteral("Anne")),
                    person(3, QStringLiteral("Cy"), {}, {QStringLiteral("1")}),
                    person(4, QStringLiteral("Di"))});
    book.triggerChange();
    ASSERT_TRUE(rebuilt(2));
    EXPECT_EQ(index.calls,
              (QStringList{QStringLiteral("replace 1 Anne  "), QStringLiteral("replace 3 Cy  1"),
                           QStringLiteral("add 4 Di  "), QStringLiteral("delete 2"),
                           QStringLiteral("filed")}));
    EXPECT_EQ(model->contactDic().keys(), (QList<int>{1, 3, 4}));
    EXPECT_FALSE(model->addressBookCallbackFired()); // set by the change, cleared by the load
    EXPECT_EQ(book.handlesMade(), 2);
    EXPECT_EQ(book.liveHandles(), 1); // the old handle was released
}

// With the status NotDetermined, the model asks for access exactly once. A refusal leaves no
// rebuild, no delegate call, no index call and no sections; the 27 sections only appear with a
// rebuild.
TEST_F(ContactManagerTest, RefusedAccessRebuildsNothing) {
    QStringList events;
    Screen screen(events, QStringLiteral("screen"));
    book.setStatus(AuthorizationStatus::NotDetermined);
    book.setAccessAnswer(false);
    book.setPeople({person(1, QStringLiteral("Ann"))});
    const auto model = makeModel();
    model->setContactManagerDelegate(&screen);
    settle();
    EXPECT_EQ(book.accessRequests(), 1);
    EXPECT_EQ(rebuilds.count(), 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(model->contactDic().isEmpty());
    EXPECT_TRUE(model->sectionArray().isEmpty());
    EXPECT_TRUE(index.calls.isEmpty());
}

// After one good rebuild, a failing handle keeps the same handle pointer, and a change seen while
// access is Denied rebuilds nothing. The collections from the first rebuild stay as they were.
TEST_F(ContactManagerTest, ALaterRefusalOrAFailingHandleKeepsThePreviousCollections) {
    book.setPeople({person(1, QStringLiteral("Ann"))});
    const auto model = makeModel();
    ASSERT_TRUE(rebuilt(1));
    const auto before = model->contactDic();
    platform::AddressBook* handle = model->addressBook();
    book.setPeople({person(2, QStringLiteral("Bob"))});

    book.setFailing(true);
    model->getAllContacts();
    settle();
    EXPECT_EQ(model->addressBook(), handle);

    book.setFailing(false);
    book.setStatus(AuthorizationStatus::Denied);
    book.triggerChange();
    settle();

    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_EQ(model->contactDic(), before);
    EXPECT_EQ(model->sectionDict().value(QStringLiteral("A")), QStringList{QStringLiteral("1")});
}

// Answers are held until both delegates are set, so only the last one set is told. The answer
// arrives on another thread, but the delegate is called on the main thread before the
// notification.
TEST_F(ContactManagerTest, OnlyTheLastLiveDelegateIsToldOnTheMainThreadBeforeTheNotification) {
    QStringList events;
    Screen first(events, QStringLiteral("first"));
    Screen second(events, QStringLiteral("second"));
    platform::NotificationCenter::shared().addObserver(
        kRebuilt, &first, [&](const platform::Notification&) { events.append("notification"); });
    book.setHoldAnswers(true);
    const auto model = makeModel();
    model->setContactManagerDelegate(&first);
    model->setContactManagerDelegate(&second);
    book.setHoldAnswers(false);
    book.releaseAnswers();
    ASSERT_TRUE(rebuilt(1));
    EXPECT_NE(book.lastAnswerThread(), qApp->thread());
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("second 0 main"), QStringLiteral("notification")}));
    EXPECT_EQ(second.lastManager, model.get());

    {
        // gone is destroyed at the end of this block, after which the model reports no delegate.
        // The next rebuild therefore adds only the notification, taking events from 2 to 3.
        Screen gone(events, QStringLiteral("gone"));
        model->setContactManagerDelegate(&gone);
    }
    EXPECT_EQ(model->contactManagerDelegate(), nullptr);
    book.triggerChange();
    ASSERT_TRUE(rebuilt(2));
    EXPECT_EQ(events.size(), 3);
    EXPECT_EQ(events.last(), QStringLiteral("notification"));
}

// Destroying the model while its answer is held releases its handle. The answer released
// afterwards causes no rebuild and no index call.
TEST_F(ContactManagerTest, AnAnswerForAModelThatIsGoneIsDropped) {
    book.setHoldAnswers(true);
    book.setPeople({person(1, QStringLiteral("Ann"))});
    makeModel().reset();
    EXPECT_EQ(book.liveHandles(), 0);
    book.releaseAnswers();
    settle();
    EXPECT_EQ(rebuilds.count(), 0);
    EXPECT_TRUE(index.calls.isEmpty());
}

// Uses the real SearchCoreContactIndex with the "multipy_unicode.dat" resource, so searches run
// over what the rebuild filed.
TEST_F(ContactManagerTest, TheSearchIndexFindsRebuiltContactsByPinyinAndT9) {
    SearchCoreManager search(platform::Bundle::main().pathForResource(
        QStringLiteral("multipy_unicode"), QStringLiteral("dat")));
    const platform::ScopedShared<SearchCoreManager> scope(search);
    SearchCoreContactIndex searchIndex;
    book.setPeople({person(7, QStringLiteral("张"), QStringLiteral("三"),
                           {QStringLiteral("+86 138 0013 8000")}),
                    person(8, QStringLiteral("Smith"), QStringLiteral("John"))});
    const auto model = ContactManager::create(book.factory(), searchIndex);
    ASSERT_TRUE(rebuilt(1));

    const auto found = [&](const QString& function, const QString& query) {
        QList<int> names;
        search.SearchWithFunc(function, query, nullptr, names, nullptr);
        return std::vector<int>(names.begin(), names.end());
    };
    // Letter-to-keypad table indexed from "a": z is 9 and s is 7, so "zs" matches "97". "smith"
    // gives 7, 6, 4, 8, 4, which is "76484". An empty function searches by letters directly.
    const QString t9 = QStringLiteral("22233344455566677778889999");
    EXPECT_EQ(found({}, QStringLiteral("zs")), std::vector<int>{7});
    EXPECT_EQ(found(t9, QStringLiteral("97")), std::vector<int>{7});
    EXPECT_EQ(found({}, QStringLiteral("smith")), std::vector<int>{8});
    EXPECT_EQ(found(t9, QStringLiteral("76484")), std::vector<int>{8});

    // Dropping record 7 and rebuilding deletes it from the real index too, so "zs" finds nothing.
    book.setPeople({person(8, QStringLiteral("Smith"), QStringLiteral("John"))});
    book.triggerChange();
    ASSERT_TRUE(rebuilt(2));
    EXPECT_TRUE(found({}, QStringLiteral("zs")).empty());
}

} // namespace
