// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/support/AppLogFile.h"

#include "Platform/Foundation/Log.h"

#include <atomic>

namespace {

// The one instance whose handler is installed; atomic because handle runs on whatever thread logs.
std::atomic<AppLogFile*> current{nullptr};

} // namespace

AppLogFile::AppLogFile(const QString& path, Echo echo) : file_(path), echo_(echo) {
    file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    AppLogFile* expected = nullptr;
    // Only an instance made while none is current installs the handler; one made while another
    // lives still opens its file but never receives a line.
    if (current.compare_exchange_strong(expected, this))
        previous_ = qInstallMessageHandler(&AppLogFile::handle);
}

AppLogFile::~AppLogFile() {
    AppLogFile* expected = this;
    // Restores the earlier handler only when this instance is the installed one, so destroying an
    // inert second instance leaves the first in place.
    if (current.compare_exchange_strong(expected, nullptr))
        qInstallMessageHandler(previous_);
}

void AppLogFile::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    AppLogFile* log = current.load();
    if (!log)
        return;
    {
        // The mutex keeps lines from several threads whole; the flush after each line lets tail()
        // read it at once.
        QMutexLocker lock(&log->mutex_);
        log->file_.write(platform::formatLogLine(type, context, message).toUtf8() + '\n');
        log->file_.flush();
    }
    // The pass-on happens after the lock is released, outside the file write.
    if (log->echo_ == Echo::PassOn && log->previous_)
        log->previous_(type, context, message);
}

QString AppLogFile::tailOf(const QString& path, int lines) {
    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList all = QString::fromUtf8(reader.readAll()).split('\n', Qt::SkipEmptyParts);
    // Blank lines are skipped before counting: with 10 lines and lines = 3, mid(7) keeps the last
    // three; asking for more than there are gives all of them.
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join('\n');
}
