// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the in-process dialer's log lines (from any thread) in a file of the run's log folder,
// as the product's handler formats them, and (when asked) still passes each on to the handler
// before it. One at a time; made and destroyed on the main thread.
#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

class AppLogFile {
public:
    enum class Echo { PassOn, FileOnly };
    AppLogFile(const QString& path, Echo echo);
    ~AppLogFile();
    AppLogFile(const AppLogFile&) = delete;
    AppLogFile& operator=(const AppLogFile&) = delete;

    QString path() const { return file_.fileName(); }
    // The last `lines` lines written so far.
    QString tail(int lines) const { return tailOf(path(), lines); }
    // The last `lines` lines of any text file; empty when it cannot be read.
    static QString tailOf(const QString& path, int lines);

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable QMutex mutex_;
    QFile file_;
    Echo echo_;
    QtMessageHandler previous_ = nullptr;
};
