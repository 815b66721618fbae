// SPDX-License-Identifier: GPL-3.0-or-later
// A sharing application's answer, as the URL it opens us with:
// <scheme>://response?request=<id>&kind=send|authorize&code=<n>[&token=<t>]. Parsing only;
// whether the id was issued is the outbox's question. Any thread.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace platform {

struct ShareCallback {
    enum class Kind { Send, Authorize };

    QString requestId;
    Kind kind = Kind::Send;
    int code = 0;
    QString token; // authorize answers only; never logged

    static constexpr int kMaxUrlBytes = 4096;
    // Null, with `reason` set, for another scheme, another shape, a missing or bad field or an
    // address over kMaxUrlBytes.
    static std::optional<ShareCallback> parse(const QUrl& url, const QString& scheme,
                                              QString* reason);
};

} // namespace platform
