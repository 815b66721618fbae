// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScramblingRelay.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QStringList relayArguments(const QList<ScramblingRelay::Map>& maps, const QString& client,
                           bool plain) {
    QStringList arguments{QStringLiteral("--key-file"),    ScramblingRelay::keyFilePath(),
                          QStringLiteral("--log"),         QStringLiteral("relay.log"),
                          QStringLiteral("--max-seconds"), QStringLiteral("300")};
    for (const auto& map : maps)
        arguments << QStringLiteral("--map") << map.clientSide + '=' + map.peer;
    if (!client.isEmpty())
        arguments << QStringLiteral("--client") << client;
    if (plain)
        arguments << QStringLiteral("--plain");
    return arguments;
}

} // namespace

// The script path itself is the program to run, so the relay needs no interpreter argument.
ScramblingRelay::ScramblingRelay(QList<Map> maps, QString client, bool plain)
    : process_(sourcePath(QStringLiteral("tools/sipscramble/relay.py")),
               relayArguments(maps, client, plain)) {}

QString ScramblingRelay::sourcePath(const QString& relative) {
    // The tree the tests were built from (__FILE__ is relative when the compiler cache has
    // the tree as its base directory).
    return QDir(QStringLiteral(DK_SOURCE_DIR)).filePath(relative);
}

QString ScramblingRelay::keyFilePath() {
    return sourcePath(QStringLiteral("tests/data/sip/test-scramble.key"));
}

// trimmed() drops the file's trailing newline. A file that cannot be read gives an empty key.
QByteArray ScramblingRelay::testKey() {
    QFile file(keyFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The regex only shows that the ready line has arrived. The output is then parsed one line at a
// time, and lines that are not JSON give empty objects, which the ready test skips. The "b" port
// of each map is stored in order, so peerFacingPort(i) matches the i-th Map. A matched line that
// fails to parse leads to false.
bool ScramblingRelay::start() {
    if (!process_.start() ||
        !process_.waitForOutput(QRegularExpression(QStringLiteral("^\\{\"ready\": true")), 10000))
        return false;
    for (const QByteArray& line : process_.output().split('\n')) {
        const QJsonObject ready = QJsonDocument::fromJson(line).object();
        if (!ready.value(QStringLiteral("ready")).toBool())
            continue;
        for (const QJsonValue& map : ready.value(QStringLiteral("maps")).toArray())
            peerPorts_.append(quint16(map.toObject().value(QStringLiteral("b")).toInt()));
        return true;
    }
    return false;
}

// Each nonempty line is one JSON object. A line that does not parse still adds an empty object, so
// the indices keep matching the log's lines.
QList<QJsonObject> ScramblingRelay::log() const {
    QList<QJsonObject> out;
    QFile file(QDir(process_.workDir()).filePath(QStringLiteral("relay.log")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}
