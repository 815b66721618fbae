// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/session/StandInServer.h"

#include "Platform/Foundation/PropertyList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// How long the script gets to print its listening line before the constructor reports a failure.
constexpr int kStartMs = 10000;

QString scriptPath(const QString& name) {
    // This uses adjacent-literal concatenation, so DK_SOURCE_DIR must expand to a string literal.
    return QStringLiteral(DK_SOURCE_DIR "/tools/standins/") + name;
}

} // namespace

// The common arguments come first: port 0 with a port file, then the request log. Both are
// relative names, which the reads below look up in the process's work directory.
StandInServer::StandInServer(const QString& script, const QStringList& arguments)
    : process_(scriptPath(script),
               QStringList{"--port", "0", "--port-file", "port", "--log", "requests.jsonl"} +
                   arguments) {
    // ADD_FAILURE does not abort, so the object still exists with port_ at 0 and isReady() returns
    // false.
    if (!process_.start() ||
        !process_.waitForOutput(QRegularExpression("listening on"), kStartMs)) {
        ADD_FAILURE() << script.toStdString() << " did not start";
        return;
    }
    QFile portFile(process_.workDir() + "/port");
    if (portFile.open(QIODevice::ReadOnly))
        port_ = quint16(portFile.readAll().trimmed().toUInt());
    if (port_ == 0)
        ADD_FAILURE() << script.toStdString() << " wrote no port";
}

std::unique_ptr<StandInServer> StandInServer::reward(const QVariantMap& keys,
                                                     const QStringList& extra) {
    // The keys file is written before the process starts: a temporary folder of its own.
    auto keysDir = std::make_unique<QTemporaryDir>();
    const QString path = keysDir->filePath("keys.plist");
    EXPECT_TRUE(platform::PropertyList::writeFile(path, keys));
    auto server = std::make_unique<StandInServer>("reward.py", QStringList{"--keys", path} + extra);
    // reward.py reads its keys at start; the folder may go now.
    return server;
}

std::unique_ptr<StandInServer> StandInServer::makerWeb(const QString& root) {
    return std::make_unique<StandInServer>(
        "maker_web.py", root.isEmpty() ? QStringList{} : QStringList{"--root", root});
}

QString StandInServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QList<QJsonObject> StandInServer::requests() const {
    QList<QJsonObject> records;
    QFile log(process_.workDir() + "/requests.jsonl");
    if (!log.open(QIODevice::ReadOnly))
        return records;
    // The whole log is reread on every call. Blank lines, such as the one after the final newline,
    // are skipped, and a line that is not a JSON object still adds an empty object.
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            records << QJsonDocument::fromJson(line).object();
    }
    return records;
}

bool StandInServer::waitForRequests(int count, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    // Each pass rereads the log, runs up to 10 ms of events and sleeps 5 ms. A count of 0 or less
    // returns true at once.
    while (requests().size() < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}
