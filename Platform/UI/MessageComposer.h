// SPDX-License-Identifier: GPL-3.0-or-later
// The SMS composer the invitation screen offers. A desktop cannot send text messages: the
// Linux composer says so, and a result is never "sent" when nothing was sent. Main thread only.
#pragma once

#include <QStringList>
#include <functional>

namespace ui {

class ViewController;

class MessageComposer {
public:
    enum class Result { Cancelled, Sent, Failed };
    using Callback = std::function<void(Result)>;

    virtual ~MessageComposer() = default;
    static MessageComposer& shared();

    virtual bool isAvailable() const = 0;
    virtual bool canSendText() const = 0;
    // Shows the composer over `presenter`; `callback` gets the outcome once.
    virtual void present(ViewController* presenter, const QStringList& recipients,
                         const QString& body, Callback callback) = 0;
};

class DesktopMessageComposer : public MessageComposer {
public:
    bool isAvailable() const override { return true; }
    bool canSendText() const override { return false; }
    void present(ViewController* presenter, const QStringList& recipients, const QString& body,
                 Callback callback) override;
};

} // namespace ui
