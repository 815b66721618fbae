// SPDX-License-Identifier: GPL-3.0-or-later
#include "DKVoip/Libs/ZLHMAC_SHA1/ZLHMAC_SHA1.h"

#include <QMessageAuthenticationCode>

QString ZLHMAC_SHA1::hmacSha1(const QString& key, const QString& text) {
    // Qt takes the message first and the key second.
    const QByteArray digest =
        QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha1);
    // Base64 is ASCII, so the Latin-1 decoding is exact; 20 digest bytes give 28 characters.
    return QString::fromLatin1(digest.toBase64());
}
