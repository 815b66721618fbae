// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKNetLibrary/VersionControl/DKControllerVersionTool.h"

#include "support/LogCapture.h"
#include "support/TempUserDefaults.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// One upgrade-list entry in its parsed form. updateDetails defaults to an empty string.
QVariantMap entry(const QString& version, const QString& state, const QString& details = {}) {
    return {{"version", version}, {"updateState", state}, {"updateDetails", details}};
}

// Builds a parsed document under "Application". A list or force value left invalid is not
// inserted, so cases can tell an absent key from an empty one.
QVariantMap document(const QString& latest, const QVariant& list = {}, const QVariant& force = {}) {
    QVariantMap app{{"IOS_latestVersion", latest}};
    if (list.isValid())
        app.insert("IOS_upgradeList", list);
    if (force.isValid())
        app.insert("IOS_forceHintMsg", force);
    return {{"Application", app}};
}

// The running version for one test.
class RunningVersion {
public:
    // Swaps in the running version for one scope. The destructor restores the previous one so
    // later tests are not affected.
    explicit RunningVersion(const QString& version)
        : previous_(QCoreApplication::applicationVersion()) {
        QCoreApplication::setApplicationVersion(version);
    }
    ~RunningVersion() { QCoreApplication::setApplicationVersion(previous_); }

private:
    QString previous_;
};

// The fixture keeps stored keys in a TempUserDefaults. stored() reads one key back as a string.
class VersionCheck : public ::testing::Test {
protected:
    QString stored(const char* key) { return defaults->stringForKey(key); }

    TempUserDefaults defaults;
    DKControllerVersionTool tool;
};

// The first check against latest "1.2" stores "1.2" with hint flag "1" and returns Hint with the
// entry's details. Switching the flag off writes "0", after which the same document gives None and
// an empty message. A newer latest, "1.3", stores the new code and turns the flag back on.
TEST_F(VersionCheck, HintShowsUntilSwitchedOffAndReturnsForANewerLatest) {
    RunningVersion running("1.1");
    const QVariantMap list{{"v", entry("1.1", "0", "please update")}};

    EXPECT_EQ(tool.versionStateWith(document("1.2", list)), VersionStateHint);
    EXPECT_EQ(tool.getHintMsg(), "please update");
    EXPECT_EQ(stored("LatestVersionCode"), "1.2");
    EXPECT_EQ(stored("VersionHintMsgFlag"), "1");

    DKControllerVersionTool::setPopHintFlag(false);
    EXPECT_EQ(tool.versionStateWith(document("1.2", list)), VersionStateNone);
    EXPECT_EQ(tool.getHintMsg(), "");
    EXPECT_EQ(stored("VersionHintMsgFlag"), "0");

    EXPECT_EQ(tool.versionStateWith(document("1.3", list)), VersionStateHint);
    EXPECT_EQ(stored("LatestVersionCode"), "1.3");
    EXPECT_EQ(stored("VersionHintMsgFlag"), "1");
    EXPECT_EQ(tool.curState(), VersionStateHint);
}

// name becomes the generated test name, running is the application version set for the case, and
// state and hint are the expected outcome.
struct Judgement {
    const char* name;
    const char* running;
    QVariant document;
    int state;
    const char* hint;
};

class Judgements : public VersionCheck, public ::testing::WithParamInterface<Judgement> {};

// When there is no hint, getHintMsg must return an empty string, never a null one.
TEST_P(Judgements, GiveTheStateAndItsHint) {
    const Judgement& c = GetParam();
    RunningVersion running(c.running);
    EXPECT_EQ(tool.versionStateWith(c.document), c.state);
    EXPECT_EQ(tool.getHintMsg(), c.hint);
    EXPECT_FALSE(tool.getHintMsg().isNull());
}

// Running "1.1.1" is read as "1.11", and 1.11 is below 1.2 as a number, so it is forced. List
// entries are matched against 1.11. A missing list, an empty list or no matching entry also
// forces. updateState "1" forces, "2" flags, and "" or "7" give None. A text child is skipped. The
// force text is kept verbatim, "$$$" included, and is empty when absent. Latest "abc" gives
// Latest. An empty or non-text latest, a missing Application or a non-map document gives None.
INSTANTIATE_TEST_SUITE_P(
    Cases, Judgements,
    ::testing::Values(
        Judgement{"ThreeDotRunningBelowLatest", "1.1.1",
                  document("1.2", QVariantMap{{"a", entry("1.11", "1")}}, "force$$$now"),
                  VersionStateForce, "force$$$now"},
        Judgement{"ThreeDotRunningIsLatest", "1.1.1", document("1.11"), VersionStateLatest, ""},
        Judgement{"DecimalsNotDotted", "1.11", document("1.2", {}, "F"), VersionStateForce, "F"},
        Judgement{"NewerThanLatest", "2.0", document("1.9"), VersionStateLatest, ""},
        Judgement{"NoListForces", "1.1", document("1.2", {}, "F"), VersionStateForce, "F"},
        Judgement{"NoEntryForcesWithoutText", "1.1",
                  document("1.2", QVariantMap{{"a", entry("1.0", "0")}}), VersionStateForce, ""},
        Judgement{"EmptyListForces", "1.1", document("1.2", QString(""), "F"), VersionStateForce,
                  "F"},
        Judgement{"Flagged", "1.1", document("1.2", QVariantMap{{"a", entry("1.1", "2")}}, "F"),
                  VersionStateFlagged, ""},
        Judgement{"EntrySaysForce", "1.1",
                  document("1.2", QVariantMap{{"a", entry("1.1", "1")}}, "F"), VersionStateForce,
                  "F"},
        Judgement{"EmptyUpdateState", "1.1",
                  document("1.2", QVariantMap{{"a", entry("1.1", "")}}, "F"), VersionStateNone, ""},
        Judgement{"UnknownUpdateState", "1.1",
                  document("1.2", QVariantMap{{"a", entry("1.1", "7")}}), VersionStateNone, ""},
        Judgement{"TextChildSkipped", "1.1",
                  document("1.2", QVariantMap{{"a", "text"}, {"b", entry("1.1", "2")}}),
                  VersionStateFlagged, ""},
        Judgement{"EmptyLatest", "1.1", document(""), VersionStateNone, ""},
        Judgement{"LatestNotText", "1.1",
                  QVariantMap{{"Application", QVariantMap{{"IOS_latestVersion", QVariantMap{}}}}},
                  VersionStateNone, ""},
        Judgement{"LatestNotANumber", "1.1", document("abc"), VersionStateLatest, ""},
        Judgement{"NoApplication", "1.1", QVariantMap{{"Other", QVariantMap{}}}, VersionStateNone,
                  ""},
        Judgement{"NotADictionary", "1.1", QByteArray("<raw/>"), VersionStateNone, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two entries share the running version and either may decide, so both states are accepted.
// versionArray still holds both entries.
TEST_F(VersionCheck, SameVersionTwiceTakesOneOfTheEntries) {
    RunningVersion running("1.1");
    const QVariantMap list{{"a", entry("1.1", "1")}, {"b", entry("1.1", "2")}};
    const int state = tool.versionStateWith(document("1.2", list));
    EXPECT_TRUE(state == VersionStateForce || state == VersionStateFlagged) << state;
    EXPECT_EQ(tool.versionArray().size(), 2);
}

// An empty document gives None but seeds absent defaults with the running version and flag "1".
// Once values are stored, an unusable document (empty latest) leaves them as they are.
TEST_F(VersionCheck, UnusableDocumentOnlySeedsTheDefaults) {
    RunningVersion running("1.1");
    EXPECT_EQ(tool.versionStateWith(QVariantMap{}), VersionStateNone);
    EXPECT_EQ(stored("LatestVersionCode"), "1.1");
    EXPECT_EQ(stored("VersionHintMsgFlag"), "1");

    defaults->setValue("LatestVersionCode", "1.5");
    defaults->setValue("VersionHintMsgFlag", "0");
    EXPECT_EQ(tool.versionStateWith(document("")), VersionStateNone);
    EXPECT_EQ(stored("LatestVersionCode"), "1.5");
    EXPECT_EQ(stored("VersionHintMsgFlag"), "0");
}

// The stored and latest codes compare as numbers. Stored "1.2" against "1.11" is not newer, so the
// hint stays off and the stored code is kept. "1.2abc" beats "1.11", so the hint shows and the raw
// text is stored. An empty stored code always shows. An equal code shows nothing and leaves flag
// "0".
TEST_F(VersionCheck, HintSwitchComparesAsNumbers) {
    struct Case {
        const char* stored;
        const char* latest;
        bool shown;
        const char* storedAfter;
    };
    for (const Case& c : {Case{"1.2", "1.11", false, "1.2"}, Case{"1.11", "1.2abc", true, "1.2abc"},
                          Case{"", "0.1", true, "0.1"}, Case{"1.3", "1.3", false, "1.3"}}) {
        defaults->setValue("LatestVersionCode", c.stored);
        defaults->setValue("VersionHintMsgFlag", "0");
        EXPECT_EQ(DKControllerVersionTool::isPopHintMsg(c.latest), c.shown) << c.latest;
        EXPECT_EQ(stored("LatestVersionCode"), c.storedAfter);
        EXPECT_EQ(stored("VersionHintMsgFlag"), c.shown ? "1" : "0");
    }
}

TEST(RunningVersionText, KeepsOnlyTheFirstDotAndAlwaysLogs) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.1.1", "1.11"}, {"1.2.3.4", "1.234"}, {"2.0", "2.0"}, {"3", "3"}};
    for (const auto& [raw, single] : cases) {
        RunningVersion running(raw);
        LogCapture log;
        EXPECT_EQ(DKControllerVersionTool::getCurVersion(), single);
        EXPECT_TRUE(log.contains(QStringLiteral("当前版本号：") + raw));
    }
}

// link is the IOS_appUpdataUrl value under test, and opened says whether upDataVersion should
// succeed and call the opener.
struct UpdateLink {
    const char* name;
    QVariant link;
    bool opened;
};

class UpdateLinks : public ::testing::TestWithParam<UpdateLink> {};

// Only http and https addresses with a host reach the opener, exactly once and unchanged. ftp,
// javascript, file, hostless, empty and non-text links return false without a call.
TEST_P(UpdateLinks, OpenOnlyHttpAddressesThroughTheOpener) {
    DKControllerVersionTool tool;
    QList<QUrl> opened;
    tool.setUrlOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    tool.setAppConfig({{"Application", QVariantMap{{"IOS_appUpdataUrl", GetParam().link}}}});
    EXPECT_EQ(tool.upDataVersion(), GetParam().opened);
    EXPECT_EQ(opened.size(), GetParam().opened ? 1 : 0);
    if (GetParam().opened) {
        EXPECT_EQ(opened.first(), QUrl(GetParam().link.toString()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateLinks,
    ::testing::Values(UpdateLink{"Https", "https://127.0.0.1/app?id=1", true},
                      UpdateLink{"Http", "http://127.0.0.1:8080/download", true},
                      UpdateLink{"Ftp", "ftp://127.0.0.1/app", false},
                      UpdateLink{"Script", "javascript:alert(1)", false},
                      UpdateLink{"File", "file:///etc/passwd", false},
                      UpdateLink{"NoHost", "https://", false}, UpdateLink{"Empty", "", false},
                      UpdateLink{"NotText", QVariantMap{{"a", "b"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With no app config the result is false. With a config but no opener, it logs "no URL opener". An
// opener that returns false makes upDataVersion return false as well.
TEST(UpdateLinkWithout, AppConfigOrOpenerIsNo) {
    DKControllerVersionTool tool;
    EXPECT_FALSE(tool.upDataVersion());
    tool.setAppConfig(
        {{"Application", QVariantMap{{"IOS_appUpdataUrl", "https://127.0.0.1/app"}}}});
    LogCapture log;
    EXPECT_FALSE(tool.upDataVersion());
    EXPECT_TRUE(log.contains("no URL opener"));
    tool.setUrlOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(tool.upDataVersion());
}

} // namespace
