// SPDX-License-Identifier: GPL-3.0-or-later
// env.py on a triple of its own: up writes a usable world and down leaves no process; a bad
// seed is refused naming its field; a taken 6061 on the asked-for base is a clear error; starts
// at the same moment in one folder compose one world.
#include "EnvScript.h"

#include "support/SipTestNet.h"
#include "support/WaitUntil.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs python3's plistlib on the file, prints it as JSON and parses stdout into a map. If python
// prints nothing to stdout, QJsonDocument yields an empty object, so every later value() is an
// invalid QVariant and the expectation fails rather than crashes.
QVariantMap readPlist(const QString& path) {
    QProcess convert; // the plist as JSON, read by the same python the composer uses
    convert.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import json, plistlib, sys; "
                                  "print(json.dumps(plistlib.load(open(sys.argv[1], 'rb'))))"),
                   path});
    convert.waitForFinished();
    return QJsonDocument::fromJson(convert.readAllStandardOutput()).object().toVariantMap();
}

} // namespace

TEST(StandinEnvTest, UpComposesTheWorldAndDownLeavesNoProcess) {
    StandinEnv env;
    ASSERT_TRUE(env.up());

    // The part names are taken while the world is up, so the loop after down still has every name
    // to check.
    const QJsonObject pids = env.json().value(QStringLiteral("pids")).toObject();
    for (const char* name : {"web", "reward", "account", "prosody", "sip_server", "watch"})
        EXPECT_GT(env.pid(QLatin1String(name)), 0) << name;
    // status runs as a separate env.py call against the same folder, so it judges the world from
    // what the script reads there. The test treats exit 0 with no "gone" in the output as a
    // healthy world.
    const EnvRun status =
        runEnvScript({QStringLiteral("status"), QStringLiteral("--dir"), env.dir()});
    EXPECT_EQ(status.code, 0) << qPrintable(status.output);
    EXPECT_FALSE(status.output.contains(QStringLiteral("gone"))) << qPrintable(status.output);

    const QJsonObject reply = env.sipControl({{QStringLiteral("cmd"), QStringLiteral("status")}});
    EXPECT_TRUE(reply.value(QStringLiteral("ok")).toBool())
        << qPrintable(QJsonDocument(reply).toJson());
    EXPECT_TRUE(env.kick()) << "the XMPP server did not take the demo account's login";

    // The deployment file: private, the SIP servers on the run's triple, the run's CA.
    EXPECT_EQ(QFileInfo(env.deploymentFile()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QVariantMap deployment = readPlist(env.deploymentFile());
    // The deployment stores only hosts; the fixture reports host:port, so appending ":6061" must
    // reproduce the primary and backup addresses of this run's triple.
    EXPECT_EQ(deployment.value("sip.primaryHost").toString() + ":6061", env.sipPrimary());
    EXPECT_EQ(deployment.value("sip.backupFallbackIP").toString() + ":6061", env.sipBackup());
    EXPECT_EQ(deployment.value("xmpp.port").toInt(), env.xmppPort());
    // caFile must name a file that exists, not just be set.
    EXPECT_TRUE(QFileInfo::exists(deployment.value("xmpp.caFile").toString()));
    const QVariantMap settings = readPlist(env.settingsFile());
    EXPECT_EQ(settings.value("VuDOZAD/SIPBindAddress"), "127.0.0.1");
    EXPECT_EQ(settings.value("AddressBook/Directory"), env.vcardDir());
    EXPECT_FALSE(settings.contains("KUNumber")) << "no stored account was asked for";
    // The sharing apps count as installed: shares reach the outbox, for share_reply.py.
    EXPECT_EQ(settings.value("Sharing/WeChatInstalled"), true);
    EXPECT_EQ(settings.value("Sharing/WeiboInstalled"), true);
    // The vCard folder must already hold at least one .vcf file, so the address book the settings
    // point at is not empty.
    EXPECT_FALSE(QDir(env.vcardDir()).entryList({"*.vcf"}).isEmpty());

    ASSERT_TRUE(env.down());
    for (const QString& name : pids.keys())
        EXPECT_TRUE(processGone(env.pid(name))) << qPrintable(name) << " is still running";
    // Once the world is down, status must exit 3, unlike the 0 it gave while the world ran.
    EXPECT_EQ(runEnvScript({QStringLiteral("status"), QStringLiteral("--dir"), env.dir()}).code, 3);
}

TEST(StandinEnvTest, AStoredAccountIsNamedInTheSettings) {
    StandinEnv env({.storedAccount = true});
    ASSERT_TRUE(env.up());
    const QVariantMap settings = readPlist(env.settingsFile());
    EXPECT_EQ(settings.value("KUNumber").toString(), env.demoNumber());
    EXPECT_EQ(settings.value("KPNumber").toString(), env.demoPhone());
    EXPECT_EQ(settings.value("KUId").toString(), env.demoUid());
}

// Each case copies the demo seed and changes one field, then runs up on a fixed base. The run must
// exit 1, print the field's path with its message, and record no pid. A seed cut off mid-object
// must then be reported as not JSON.
TEST(StandinEnvTest, ASeedWithABadFieldIsRefusedNamingIt) {
    using Edit = std::function<void(QJsonObject&)>;
    // Passing QJsonValue::Undefined removes the key instead of setting it, which is how the
    // missing-uid case is written.
    const auto inAccount = [](const QString& key, const QJsonValue& value) -> Edit {
        return [=](QJsonObject& seed) {
            QJsonObject account = seed["account"].toObject();
            if (value.isUndefined())
                account.remove(key);
            else
                account[key] = value;
            seed["account"] = account;
        };
    };
    // Reaches callees, then "13900000003", then behaviour, writing each level back in reverse
    // order for the same copy reason as inAccount.
    const auto inBehaviour = [](const QString& key, const QJsonValue& value) -> Edit {
        return [=](QJsonObject& seed) {
            QJsonObject callees = seed["callees"].toObject();
            QJsonObject callee = callees["13900000003"].toObject();
            QJsonObject behaviour = callee["behaviour"].toObject();
            behaviour[key] = value;
            callee["behaviour"] = behaviour;
            callees["13900000003"] = callee;
            seed["callees"] = callees;
        };
    };
    const struct {
        Edit edit;
        // A substring expected in the output. Several cases stop at "must be", so only the field
        // path and the start of the message are checked.
        const char* named;
    } cases[] = {
        {inAccount("uid", QJsonValue::Undefined), "account.uid: missing"},
        {inAccount("phone", "1380000"), "account.phone: must be 11 digits"},
        {inAccount("freeMinutes", "30"), "account.freeMinutes: must be a whole number"},
        {inBehaviour("final", 99), "callees.13900000003.behaviour.final: must be"},
        {inBehaviour("codecs", QJsonArray{18, 9}), "callees.13900000003.behaviour.codecs"},
        {inBehaviour("echo", true), "callees.13900000003.behaviour.echo: unknown field"},
        {[](QJsonObject& seed) { seed.remove("contacts"); }, "contacts: missing"},
        {[](QJsonObject& seed) {
             // Empties the phones of the first contact, again copying out the array and object and
             // writing both back.
             QJsonArray contacts = seed["contacts"].toArray();
             QJsonObject first = contacts[0].toObject();
             first["phones"] = QJsonArray{};
             contacts[0] = first;
             seed["contacts"] = contacts;
         },
         "contacts[0].phones: must be"},
    };
    QFile demo(StandinEnv::demoSeed());
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QJsonObject good = QJsonDocument::fromJson(demo.readAll()).object();
    // An empty seed would make every case test nothing, so the demo file must parse into a
    // non-empty object first.
    ASSERT_FALSE(good.isEmpty());
    QTemporaryDir dir;
    for (const auto& c : cases) {
        QJsonObject seed = good;
        c.edit(seed);
        QFile file(dir.filePath("seed.json"));
        // Truncate keeps a shorter seed from leaving the tail of the previous case in the same
        // seed.json.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(seed).toJson());
        file.close();
        const EnvRun run = runEnvScript({"up", "--dir", dir.filePath("env"), "--seed",
                                         file.fileName(), "--addr-base", "127.254.254"});
        EXPECT_EQ(run.code, 1) << c.named;
        EXPECT_TRUE(run.output.contains(QLatin1String(c.named))) << qPrintable(run.output);
        // recordedPids is empty when pids.json is missing or not an object, so this holds only if
        // the run stopped before starting any part.
        EXPECT_TRUE(recordedPids(dir.filePath("env")).isEmpty()) << "it started something";
    }
    QFile broken(dir.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A JSON object cut off after its first key, which cannot parse.
    broken.write("{\"account\": ");
    broken.close();
    const EnvRun run = runEnvScript({"up", "--dir", dir.filePath("env"), "--seed",
                                     broken.fileName(), "--addr-base", "127.254.254"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.output.contains("is not JSON")) << qPrintable(run.output);
}

// 6061 is held on host(2) of a private test net before up is asked for that net's base. Unlike the
// case without a base, the run must not move to another triple. It must exit 1, name the taken
// address, suggest another base and start nothing.
TEST(StandinEnvTest, ATaken6061OnTheAskedBaseIsAClearError) {
    const SipTestNet net;
    ASSERT_TRUE(net.isValid());
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress(net.host(2)), 6061, QUdpSocket::DontShareAddress));
    QString base = net.host(1);
    base.chop(2);
    QTemporaryDir dir;
    const EnvRun run = runEnvScript({"up", "--dir", dir.path(), "--addr-base", base});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.output.contains(net.host(2) + " is taken")) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains("pass another --addr-base")) << qPrintable(run.output);
    EXPECT_TRUE(recordedPids(dir.path()).isEmpty()) << "it started something";
}

// The world is bound to a sleep process through --owner-pid; its folder is then deleted and the
// owner killed. Within 15 s every part recorded before the deletion must be gone.
TEST(StandinEnvTest, WhenItsOwnerEndsTheWorldGoesEvenWithItsFolder) {
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(owner.waitForStarted());
    const SipTestNet net;
    ASSERT_TRUE(net.isValid());
    QString base = net.host(1);
    base.chop(2);
    QTemporaryDir dir;
    const EnvRun up = runEnvScript({"up", "--dir", dir.path(), "--addr-base", base, "--owner-pid",
                                    QString::number(owner.processId())});
    ASSERT_EQ(up.code, 0) << qPrintable(up.output);
    // Read before dir.remove(), since pids.json goes with the folder.
    const QJsonObject pids = recordedPids(dir.path());
    ASSERT_TRUE(pids.contains("watch"));
    dir.remove(); // as a user wiping the folder of a running world would
    owner.kill();
    // Reaps the killed sleep, so its pid no longer exists at all.
    owner.waitForFinished();
    const auto allGone = [&] {
        for (auto it = pids.begin(); it != pids.end(); ++it) {
            if (!processGone(it.value().toObject().value("pid").toInteger()))
                return false;
        }
        return true;
    };
    // Polls every 50 ms for up to 15 s; the final allGone() after the loop decides the result.
    QDeadlineTimer deadline(15000);
    while (!allGone() && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(allGone()) << "parts outlived their owner";
}

TEST(StandinEnvTest, APartThatDiesIsNamedWithItsLogAndNothingIsLeft) {
    // A PATH whose prosody dies at once, saying why (its account step passes); python3 and
    // openssl are the real ones.
    QTemporaryDir bin;
    for (const char* tool : {"python3", "openssl"}) {
        const QString real = QStandardPaths::findExecutable(QLatin1String(tool));
        ASSERT_FALSE(real.isEmpty()) << tool;
        ASSERT_TRUE(QFile::link(real, bin.filePath(QLatin1String(tool))));
    }
    const auto script = [&](const QString& name, const QByteArray& text) {
        QFile file(bin.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The shebang names /bin/sh by absolute path, so the scripts run although PATH holds only
        // this folder.
        file.write("#!/bin/sh\n" + text);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script("prosodyctl", "exit 0\n");
    script("prosody", "echo 'prosody: the configuration could not be read'\nexit 3\n");
    const SipTestNet net;
    ASSERT_TRUE(net.isValid());
    QString base = net.host(1);
    base.chop(2);
    QTemporaryDir dir;
    // A QProcess of its own rather than runEnvScript, which has no way to set the child's
    // environment.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", bin.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(StandinEnv::envScript(), {"up", "--dir", dir.path(), "--addr-base", base});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(output.contains("prosody exited with status 3")) << qPrintable(output);
    EXPECT_TRUE(output.contains("the configuration could not be read")) << qPrintable(output);
    const QJsonObject pids = recordedPids(dir.path());
    // web and account being recorded shows parts had started before prosody failed, so the loop
    // below checks a real cleanup.
    EXPECT_TRUE(pids.contains("web") && pids.contains("account")) << "started nothing first?";
    for (auto it = pids.begin(); it != pids.end(); ++it)
        EXPECT_TRUE(processGone(it.value().toObject().value("pid").toInteger()))
            << qPrintable(it.key()) << " was left running";
}

namespace {

// The pids of the processes whose command line names `text`.
QList<qint64> processesNaming(const QString& text) {
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (isPid && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
            found << pid;
    }
    return found;
}

} // namespace

// Three ups on one folder with base "any", each seeded from its own FIFO. Exactly one must
// compose; the others must fail saying an environment is running. Then status and down must both
// exit 0, and no process may still name the folder.
TEST(StandinEnvTest, UpsStartedTogetherInOneFolderComposeOneWorld) {
    // Each start reads its seed from a pipe of its own, fed once all of them wait on it: they
    // look at the folder at the same moment.
    constexpr int starts = 3;
    QFile seedFile(StandinEnv::demoSeed());
    ASSERT_TRUE(seedFile.open(QIODevice::ReadOnly));
    const QByteArray seed = seedFile.readAll();
    QTemporaryDir pipes;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> ups;
    for (int i = 0; i < starts; ++i) {
        const QByteArray pipe = QFile::encodeName(pipes.filePath(QString::number(i)));
        // A FIFO, so each start blocks reading its seed until the test writes to it.
        ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
        ups.push_back(std::make_unique<QProcess>());
        ups.back()->setProcessChannelMode(QProcess::MergedChannels);
        ups.back()->start(StandinEnv::envScript(), {"up", "--dir", dir.path(), "--addr-base", "any",
                                                    "--seed", QFile::decodeName(pipe)});
    }
    std::vector<int> feeds;
    for (int i = 0; i < starts; ++i) {
        const QByteArray pipe = QFile::encodeName(pipes.filePath(QString::number(i)));
        int fd = -1;
        // Opens once its start reads the pipe.
        EXPECT_TRUE(waitUntil(
            [&] { return (fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, 60000));
        feeds.push_back(fd);
    }
    // Seeds are written only after every start has opened its pipe, releasing them together; close
    // gives each reader end of file.
    for (const int fd : feeds) {
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, seed.constData(), seed.size()), seed.size());
            ::close(fd);
        }
    }

    int composed = 0;
    for (const auto& up : ups) {
        ASSERT_TRUE(up->waitForFinished(90000));
        const QString output = QString::fromUtf8(up->readAll());
        if (up->exitStatus() == QProcess::NormalExit && up->exitCode() == 0)
            ++composed;
        else
            EXPECT_TRUE(output.contains("an environment is running in")) << qPrintable(output);
    }
    // Of the three starts, exactly one exits normally with code 0.
    EXPECT_EQ(composed, 1);
    const EnvRun status = runEnvScript({"status", "--dir", dir.path()});
    EXPECT_EQ(status.code, 0) << qPrintable(status.output);
    EXPECT_EQ(runEnvScript({"down", "--dir", dir.path()}).code, 0);
    // Searching command lines for the folder path, rather than reading pids.json, does not depend
    // on which start wrote that file.
    EXPECT_TRUE(processesNaming(dir.path()).isEmpty()) << "a part of some start outlived the down";
}
