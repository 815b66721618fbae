// SPDX-License-Identifier: GPL-3.0-or-later
// The reward request's signature primitive: HMAC-SHA1 of a message under a key text, as padded
// Base64. Stateless; any thread.
#pragma once

#include <QString>

class ZLHMAC_SHA1 {
public:
    // Key and message are taken as UTF-8 bytes; the 20-byte digest in standard Base64.
    static QString hmacSha1(const QString& key, const QString& text);
};
