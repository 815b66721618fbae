// SPDX-License-Identifier: GPL-3.0-or-later
// Recording stand-ins of the screen-facing services: the URL opener, the SMS composer, the
// sound player, the device switches and an inline background runner. Main thread only.
#pragma once

#include "Platform/UI/BackgroundRunner.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/MessageComposer.h"
#include "Platform/UI/SoundPlayer.h"
#include "Platform/UI/UrlOpener.h"

#include <QList>
#include <QPointer>
#include <QUrl>

// Records every address; "opens" those the real opener would open.
class RecordingUrlOpener : public ui::UrlOpener {
public:
    bool open(const QUrl& url) override {
        asked << url;
        return isOpenable(url);
    }
    QList<QUrl> asked;
};

// A composer whose outcome the test chooses (Cancelled unless told otherwise).
class FakeMessageComposer : public ui::MessageComposer {
public:
    bool isAvailable() const override { return available; }
    bool canSendText() const override { return canSend; }
    void present(ui::ViewController*, const QStringList& to, const QString& text,
                 Callback callback) override {
        recipients = to;
        body = text;
        ++presented;
        if (callback)
            callback(canSend ? result : Result::Failed);
    }
    bool available = true;
    bool canSend = true;
    Result result = Result::Cancelled;
    QStringList recipients;
    QString body;
    int presented = 0;
};

class RecordingSoundPlayer : public ui::SoundPlayer {
public:
    void playSystemSound(const QString& name) override { played << "system " + name; }
    bool playFile(const QString& name, const QString& type) override {
        played << "file " + name + '.' + type;
        return fileExists;
    }
    void replayLastFile() override { played << "replay"; }
    bool fileExists = true;
    QStringList played;
};

class RecordingDevice : public ui::Device {
public:
    void setProximityMonitoringEnabled(bool enabled) override {
        ui::Device::setProximityMonitoringEnabled(enabled);
        proximityCalls << enabled;
    }
    QList<bool> proximityCalls;
};

// Runs the work and then the main-thread step at once, the step only while the context lives.
class InlineRunner : public ui::BackgroundRunner {
public:
    void run(QObject* context, std::function<void()> work, std::function<void()> onMain) override {
        QPointer<QObject> guard = context;
        if (work)
            work();
        if (guard && onMain)
            onMain();
    }
};
