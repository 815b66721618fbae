// SPDX-License-Identifier: GPL-3.0-or-later
// Captures every log line (from any thread) while it lives, still passing each one on to the
// handler before it. One at a time; made and destroyed on the test's thread.
#pragma once

#include <QMutex>
#include <QStringList>

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "time level category: message" lines, in order.
    QStringList lines() const;
    bool contains(const QString& text) const;
    // Fails the test when a line holds `secret`, raw, percent-encoded or in Base64.
    void expectNeverContains(const QString& secret) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};
