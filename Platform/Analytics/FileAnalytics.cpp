// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Analytics/FileAnalytics.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Records each analytics call as one compact JSON line, stamped with Clock's time and appended to
// path_ by append. startWithAppkey ignores the key and records only the channel. logEnabled_ only
// adds a copy of each line to the lcAnalytics log. crashReports_ is stored and also written as a
// switch record.
Q_LOGGING_CATEGORY(lcAnalytics, "dkvoip.analytics")

namespace platform {

QString FileAnalytics::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/analytics.log");
}

FileAnalytics::FileAnalytics() : FileAnalytics(defaultPath()) {}

FileAnalytics::FileAnalytics(const QString& path) : path_(path) {}

void FileAnalytics::setCrashReportEnabled(bool enabled) {
    crashReports_ = enabled;
    append({{"switch", "crashReport"}, {"enabled", enabled}});
}

void FileAnalytics::startWithAppkey(const QString&, const QString& channel) {
    append({{"session", "start"}, {"channel", channel}});
}

void FileAnalytics::event(const QString& name, const QString& label) {
    append({{"event", name}, {"label", label}});
}

void FileAnalytics::event(const QString& name, const QString& label,
                          const QVariantMap& attributes) {
    append({{"event", name}, {"label", label}, {"attributes", attributes}});
}

// One line per record, in a file only its owner may read or write.
bool FileAnalytics::append(const QVariantMap& fields) {
    QVariantMap record = fields;
    // Each record is stamped with Clock's current time in milliseconds, under "time".
    record.insert("time", Clock::shared().nowMs());
    const QByteArray line =
        QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact) + '\n';
    if (logEnabled_)
        qCInfo(lcAnalytics).noquote() << line.trimmed();
    PrivateFiles::makeFolder(QFileInfo(path_).absolutePath());
    const QByteArray file = QFile::encodeName(path_);
    // O_APPEND makes each write go to the current end of the file; mode 0600 applies only when the
    // file is created here.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcAnalytics) << "cannot write" << path_;
        return false;
    }
    ::fchmod(fd, 0600);
    qint64 written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + written, size_t(line.size() - written));
        // A short write is continued. An error or a zero-byte write stops the loop, and the result
        // is then false.
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    return written == line.size();
}

} // namespace platform
