// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/support/RunEnvironment.h"

#include <QFile>
#include <QJsonDocument>

RunEnvironment::RunEnvironment(const QString& envFile) {
    QFile file(envFile);
    // A failure is kept in error_ and the constructor returns, leaving json_ empty.
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = envFile + ": " + file.errorString();
        return;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    // A document that fails to parse, and also a valid array or scalar, stops here.
    if (!document.isObject()) {
        error_ = envFile + ": not a JSON object (" + parse.errorString() + ")";
        return;
    }
    json_ = document.object();
    const QStringList needed = {deploymentFile(), configHome(), dataHome(),
                                logsDir(),        demoPhone(),  demoPassword()};
    // Any empty path or demo account value, or a control port of zero or less, marks the run
    // unusable; json_ still holds what was read.
    if (needed.contains(QString()) || sipControlPort() <= 0)
        error_ = envFile + ": files, demo account or SIP control port missing";
}

void RunEnvironment::exportSettings() const {
    // QFile::encodeName gives the paths in the local 8-bit encoding that the environment carries.
    qputenv("DKVOIP_DEPLOYMENT", QFile::encodeName(deploymentFile()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
}
