// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/RunProbe.h"

#include "Platform/UI/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

RunProbe::RunProbe(Mode mode, bool storedAccount, QObject* parent)
    : QObject(parent), mode_(mode), storedAccount_(storedAccount) {
    if (mode_ != Mode::Settled)
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::shared();
    if (storedAccount_) {
        tokens_ << center.addObserver(
            QStringLiteral("VoIPEventNotification"), this, [this](const platform::Notification& n) {
                const QVariantMap& info = n.userInfo;
                const int code = info.value(QStringLiteral("KVoIPEvent")).toInt();
                if (code == 0)
                    finish(QStringLiteral("root=home login=ok"), 0);
                else if (code == 1)
                    finish(QStringLiteral("root=home login=error %1")
                               .arg(info.value(QStringLiteral("KVoIPEventInfo")).toInt()),
                           0);
            });
    } else {
        // The welcome root is shown before the configuration request goes out.
        tokens_ << center.addObserver(QStringLiteral("kSwitchGet"), this,
                                      [this](const platform::Notification&) {
                                          finish(QStringLiteral("root=login_register"), 0);
                                      });
    }
    QTimer::singleShot(kSettleTimeoutMs, this,
                       [this] { finish(QStringLiteral("settle=timeout"), 1); });
}

RunProbe::~RunProbe() {
    for (const platform::NotificationCenter::Token token : tokens_)
        platform::NotificationCenter::shared().removeObserver(token);
}

void RunProbe::watch(ui::Window* window) {
    if (mode_ == Mode::FirstScreen && window)
        window->installEventFilter(this);
}

bool RunProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !finished_) {
        // Quit once this first paint is done.
        QTimer::singleShot(0, this, [this] { finish(QStringLiteral("first-screen"), 0); });
    }
    return QObject::eventFilter(watched, event);
}

void RunProbe::finish(const QString& line, int code) {
    if (finished_)
        return;
    finished_ = true;
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
    QCoreApplication::exit(code);
}
