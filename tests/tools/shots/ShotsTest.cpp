// SPDX-License-Identifier: GPL-3.0-or-later
// The screenshot runner as a user starts it.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The exit code is -1 when the runner did not end normally, such as on a crash; both output
// streams are read as UTF-8 only after the wait.
struct ShotsRun {
    int exitCode;
    QString out, err;
};

// QT_SCALE_FACTOR is set on a copy of this process's environment, so each run picks its own scale.
// The wait is at most 120 s; the exit code counts only if the status is a normal exit.
ShotsRun shots(const QStringList& args, const QString& scale = "1") {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", scale);
    process.setProcessEnvironment(env);
    process.start(SHOTS_BINARY, args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A scene's size at scale 2 is twice its size at scale 1: the 320x568 of the plain-scale test
// becomes 640x1136 here.
TEST(ShotsTest, AllScenesAtDoubleScaleArePhoneSized) {
    const ShotsRun list = shots({"--list"});
    ASSERT_EQ(list.exitCode, 0);
    // The names come from --list, so every registered scene is checked below, not only the twelve
    // expected ones.
    const QStringList names = list.out.split('\n', Qt::SkipEmptyParts);
    for (const char* expected :
         {"uikit.gallery", "uikit.controls", "uikit.table_swipe", "home.tab0", "home.tab1",
          "home.tab2", "tips.0", "tips.1", "tips.2", "tips.3", "hint.shake", "toast"})
        EXPECT_TRUE(names.contains(expected)) << expected;
    QTemporaryDir out;
    const ShotsRun all = shots({"--all", "--out", out.path()}, "2");
    ASSERT_EQ(all.exitCode, 0) << qPrintable(all.err);
    for (const QString& name : names) {
        // A PNG that was never written loads as a null image, whose size then fails the
        // comparison.
        const QImage image(out.filePath(name + ".png"));
        // Scenes named "..._short" show the short phone screen.
        const QSize phone = name.endsWith("_short") ? QSize(640, 960) : QSize(640, 1136);
        EXPECT_EQ(image.size(), phone) << qPrintable(name);
    }
}

// The scene names are all checked before any picture is made, so the known tips.0 listed first
// still leaves no file.
TEST(ShotsTest, UnknownScenesAndUnwritableFoldersAreRefused) {
    QTemporaryDir out;
    const ShotsRun unknown =
        shots({"--scene", "tips.0", "--scene", "no.such", "--out", out.path()});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("no.such"));
    EXPECT_TRUE(unknown.err.contains("uikit.gallery")); // the names are listed
    EXPECT_FALSE(QFile::exists(out.filePath("tips.0.png")));

    // A plain file named "file" means the folder "file/sub" cannot be made, which the runner
    // reports with exit code 1.
    QFile blocker(out.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(shots({"--scene", "tips.0", "--out", out.filePath("file/sub")}).exitCode, 1);
    // Without --out the arguments are refused with exit code 2.
    EXPECT_EQ(shots({"--scene", "tips.0"}).exitCode, 2);
}

TEST(ShotsTest, PlainScaleGivesOnePixelPerPoint) {
    QTemporaryDir out;
    ASSERT_EQ(shots({"--scene", "tips.1", "--out", out.path()}).exitCode, 0);
    EXPECT_EQ(QImage(out.filePath("tips.1.png")).size(), QSize(320, 568));
}

} // namespace
