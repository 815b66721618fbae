// SPDX-License-Identifier: GPL-3.0-or-later
// One running dialer per user: the first process listens on an owner-only local socket in
// XDG_RUNTIME_DIR; a later start hands its URL argument over (or asks for the window) and
// exits. Only URLs of the accepted schemes are passed on. Main thread.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessageBytes = 4096;

    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    static QString defaultName(); // "<XDG_RUNTIME_DIR>/dkvoip-instance"

    void setAcceptedSchemes(const QStringList& schemes) { schemes_ = schemes; }
    // True when this process is the first; false when another one listens already (or the
    // socket cannot be made: the reason is logged).
    bool listen();
    // A later process: hands `url` (or, when empty, a request to raise the window) to the
    // running one. False when none answers.
    static bool sendToRunning(const QString& name, const QUrl& url, int timeoutMs = 3000);

signals:
    void urlReceived(const QUrl& url);
    void raiseRequested();

private:
    void readMessage(class QLocalSocket* socket);

    QString name_;
    QStringList schemes_;
    QLocalServer server_;
};

} // namespace platform
