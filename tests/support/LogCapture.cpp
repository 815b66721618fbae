// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LogCapture.h"

#include "Platform/Foundation/Log.h"

#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>

namespace {

std::atomic<LogCapture*> current{nullptr};

} // namespace

LogCapture::LogCapture() {
    LogCapture* expected = nullptr;
    if (!current.compare_exchange_strong(expected, this))
        ADD_FAILURE() << "a LogCapture is already active";
    previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
    LogCapture* expected = this;
    current.compare_exchange_strong(expected, nullptr);
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogCapture* capture = current.load();
    if (!capture)
        return;
    {
        QMutexLocker lock(&capture->mutex_);
        capture->lines_.append(platform::formatLogLine(type, context, message));
    }
    if (capture->previous_)
        capture->previous_(type, context, message);
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&mutex_);
    // A list of its own, not a shared copy: the logging thread appends to lines_ in place once
    // it finds the data unshared, and it reads the share count without ordering, so freeing a
    // shared copy here would race with that append.
    return QStringList(lines_.cbegin(), lines_.cend());
}

bool LogCapture::contains(const QString& text) const {
    const QStringList all = lines();
    return std::any_of(all.cbegin(), all.cend(),
                       [&](const QString& line) { return line.contains(text); });
}

void LogCapture::expectNeverContains(const QString& secret) const {
    if (secret.isEmpty()) {
        ADD_FAILURE() << "expectNeverContains needs a non-empty secret";
        return;
    }
    const QStringList forms = {
        secret,
        QString::fromLatin1(QUrl::toPercentEncoding(secret)),
        QString::fromLatin1(secret.toUtf8().toBase64()),
    };
    const QStringList all = lines();
    for (const QString& line : all) {
        for (const QString& form : forms) {
            if (line.contains(form))
                ADD_FAILURE() << "a log line holds the secret: " << line.toStdString();
        }
    }
}
