// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StandinEnv.h"

#include "support/ControlLine.h"
#include "support/RunTool.h"
#include "support/ScramblingRelay.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr int kUpTimeoutMs = 90000; // every part's own wait is bounded at 20 s
constexpr int kDownTimeoutMs = 30000;

} // namespace

// QTemporaryDir replaces the XXXXXX with a unique suffix. Whether that worked is checked in up()
// through isValid().
StandinEnv::StandinEnv(StandinEnvOptions options)
    : options_(std::move(options)), dir_(QDir::tempPath() + QStringLiteral("/dkvoip-env-XXXXXX")) {}

StandinEnv::~StandinEnv() {
    // down() does nothing unless up() was called, so an environment that never came up runs no
    // env.py.
    down();
    if (upCalled_ && ::testing::Test::HasFailure()) {
        printLogTails();
        // On failure the folder is kept, so its logs and env.json can still be inspected after the
        // test.
        dir_.setAutoRemove(false);
        fprintf(stderr, "the environment's folder is kept: %s\n", qPrintable(dir()));
    }
}

QString StandinEnv::envScript() {
    return ScramblingRelay::sourcePath(QStringLiteral("tools/standins/env.py"));
}

QString StandinEnv::demoSeed() {
    return ScramblingRelay::sourcePath(QStringLiteral("tools/standins/seed/demo.json"));
}

bool StandinEnv::up() {
    // Set before any check, so the destructor runs env.py down even when up() fails half-way.
    upCalled_ = true;
    if (!dir_.isValid() || !net_.isValid()) {
        ADD_FAILURE() << "no temporary folder or no free loopback triple for the environment";
        return false;
    }
    // env.py takes its prefix without the trailing dot: "127.a.b".
    QString base = net_.host(1);
    base.chop(2);
    QStringList arguments{QStringLiteral("up"),
                          QStringLiteral("--dir"),
                          dir(),
                          QStringLiteral("--addr-base"),
                          base,
                          QStringLiteral("--sound-device"),
                          options_.soundDevice,
                          QStringLiteral("--owner-pid"),
                          QString::number(::getpid())};
    if (options_.kamailio)
        arguments << QStringLiteral("--kamailio");
    if (options_.storedAccount)
        arguments << QStringLiteral("--stored-account");
    if (!options_.seed.isEmpty())
        arguments << QStringLiteral("--seed") << options_.seed;
    // env.py is bounded at kUpTimeoutMs, and a false result ends up() before env.json is read.
    if (!runTool(envScript(), arguments, dir(), kUpTimeoutMs))
        return false;
    QFile file(envFile());
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "env.py wrote no " << qPrintable(envFile());
        return false;
    }
    // Unparsable text or a JSON value other than an object yields an empty object, which the check
    // below treats as failure.
    env_ = QJsonDocument::fromJson(file.readAll()).object();
    if (env_.isEmpty()) {
        ADD_FAILURE() << qPrintable(envFile()) << " is not a JSON object";
        return false;
    }
    return true;
}

bool StandinEnv::down() {
    if (!upCalled_)
        return true;
    return runTool(envScript(), {QStringLiteral("down"), QStringLiteral("--dir"), dir()}, dir(),
                   kDownTimeoutMs);
}

QString StandinEnv::file(const QString& key) const {
    return part(QStringLiteral("files"), key);
}

QString StandinEnv::part(const QString& section, const QString& key) const {
    // A missing section or key gives an empty string rather than an error.
    return env_.value(section).toObject().value(key).toString();
}

quint16 StandinEnv::port(const QString& section, const char* key) const {
    // A missing or non-numeric value gives port 0.
    return quint16(env_.value(section).toObject().value(QLatin1String(key)).toInt());
}

qint64 StandinEnv::pid(const QString& name) const {
    // A name absent from "pids" reads as 0.
    return env_.value(QStringLiteral("pids")).toObject().value(name).toInteger();
}

QJsonObject StandinEnv::sipControl(const QJsonObject& command, int timeoutMs) const {
    return sendControlLine(sipControlPort(), command, timeoutMs);
}

bool StandinEnv::kick() const {
    return runTool(ScramblingRelay::sourcePath(QStringLiteral("tools/standins/xmpp_kick.py")),
                   {QStringLiteral("--env"), envFile()}, dir());
}

QString StandinEnv::logTail(const QString& name, int lines) const {
    // Logs are looked up as <dir>/logs/<name>.log, and a missing file gives an empty string.
    QFile file(dir() + QStringLiteral("/logs/") + name + QStringLiteral(".log"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Keeps the last `lines` pieces: with 100 pieces and lines = 40, the tail starts at piece 60,
    // and fewer than 40 pieces are kept whole.
    return all.mid(qMax(0, all.size() - lines)).join(QLatin1Char('\n'));
}

void StandinEnv::printLogTails() const {
    const QStringList logs =
        QDir(dir() + QStringLiteral("/logs")).entryList({QStringLiteral("*.log")}, QDir::Files);
    for (const QString& log : logs) {
        // Drops ".log", so logTail, which appends it again, opens the same file.
        const QString name = log.chopped(4);
        fprintf(stderr, "---- last lines of %s/logs/%s ----\n%s\n", qPrintable(dir()),
                qPrintable(log), qPrintable(logTail(name)));
    }
}
