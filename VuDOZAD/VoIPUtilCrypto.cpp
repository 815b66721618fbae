// SPDX-License-Identifier: GPL-3.0-or-later
// Digests, the password wrapping cipher and identifiers.
#include "VuDOZAD/VoIPUtil.h"

#include <QCryptographicHash>
#include <QUuid>
#include <nettle/des.h>

QString VoIPUtil::des(const QString& key, const QString& plain) {
    // Lenient decoding: characters outside the alphabet are skipped.
    QByteArray keyBytes = QByteArray::fromBase64(key.toLatin1());
    const QByteArray data = QByteArray::fromBase64(plain.toLatin1());
    keyBytes.resize(DES_KEY_SIZE, '\0');

    // PKCS#7: always 1 to 8 bytes of padding, each holding the padding's length.
    const qsizetype padding = DES_BLOCK_SIZE - data.size() % DES_BLOCK_SIZE;
    QByteArray block = data;
    block.append(padding, static_cast<char>(padding));

    des_ctx ctx;
    // A weak key still gives a usable schedule; the peer accepts whatever the key is.
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(keyBytes.constData()));
    QByteArray out(block.size(), Qt::Uninitialized);
    des_encrypt(&ctx, static_cast<size_t>(block.size()), reinterpret_cast<uint8_t*>(out.data()),
                reinterpret_cast<const uint8_t*>(block.constData()));
    return QString::fromLatin1(out.toBase64());
}

QString VoIPUtil::md5(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString VoIPUtil::makeUUID() {
    return QUuid::createUuid().toString(QUuid::Id128);
}
