// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/VoIPUtil.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <nettle/des.h>

namespace {

const QString kKey = QStringLiteral("ASNFZ4mrze8="); // 01 23 45 67 89 AB CD EF

// Undoes des() with an independent decryption, checking the padding on the way.
QByteArray decrypt(const QString& key, const QString& cipherText) {
    // The key is resized to DES_KEY_SIZE (8): longer keys are cut and shorter ones are
    // zero-filled, matching what des() is shown to do.
    QByteArray keyBytes = QByteArray::fromBase64(key.toLatin1());
    keyBytes.resize(DES_KEY_SIZE, '\0');
    const QByteArray cipher = QByteArray::fromBase64(cipherText.toLatin1());
    // ECB ciphertext must be whole 8-byte blocks.
    EXPECT_EQ(cipher.size() % DES_BLOCK_SIZE, 0);
    des_ctx ctx;
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(keyBytes.constData()));
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    des_decrypt(&ctx, cipher.size(), reinterpret_cast<uint8_t*>(plain.data()),
                reinterpret_cast<const uint8_t*>(cipher.constData()));
    // The last byte gives the padding count, and every padding byte must hold that count. For
    // example, 11-byte "hello world" gains five 0x05 bytes to reach 16.
    const int padding = plain.isEmpty() ? 0 : plain.back();
    EXPECT_GE(padding, 1);
    EXPECT_LE(padding, 8);
    EXPECT_EQ(plain.right(padding), QByteArray(padding, char(padding)));
    plain.chop(padding);
    return plain;
}

TEST(VoIPUtilCrypto, DesMatchesKnownVectors) {
    const struct {
        QString plain, cipher;
    } cases[] = {
        {"Tm93IGlzIHQ=", "P6QOiphNSBUIb5oddMlNTg=="},
        {"Tm93IGlzIHRoZSB0aW1lIGZvciBhbGwg", "P6QOiphNSBVqJxeHq4iD+Yk9UexLVjtTCG+aHXTJTU4="},
        {"", "CG+aHXTJTU4="},
        // Not Base64: the decoder skips what is not in its alphabet.
        {"Tm93@IGlz#IHQ=", "P6QOiphNSBUIb5oddMlNTg=="},
    };
    // des() takes Base64 plaintext and returns Base64 ciphertext. An empty input still yields one
    // 8-byte padding block.
    for (const auto& c : cases)
        EXPECT_EQ(VoIPUtil::des(kKey, c.plain), c.cipher) << c.plain.toStdString();
}

TEST(VoIPUtilCrypto, DesUsesTheFirstEightKeyBytesZeroPadded) {
    const QString plain = QStringLiteral("aGVsbG8gd29ybGQ=");
    // A longer key counts by its first 8 bytes.
    EXPECT_EQ(VoIPUtil::des(QStringLiteral("ASNFZ4mrze//"), plain), VoIPUtil::des(kKey, plain));
    // A short key is padded with zero bytes.
    EXPECT_EQ(VoIPUtil::des(QStringLiteral("ASM="), plain),
              VoIPUtil::des(QStringLiteral("ASMAAAAAAAA="), plain));
    // Decrypting with the zero-filled short key recovers the text, so the zero fill also holds on
    // the way back.
    EXPECT_EQ(decrypt(QStringLiteral("ASM="), VoIPUtil::des(QStringLiteral("ASM="), plain)),
              QByteArray("hello world"));
}

TEST(VoIPUtilCrypto, DesEncryptsInputsOfAnyLength) {
    // 250 blocks of "Now is t" encrypt block by block in ECB mode, then one padding block.
    const QByteArray repeated = QByteArray("Now is t").repeated(250);
    // 250 blocks of 8 bytes give 2000 bytes, an exact multiple of 8.
    ASSERT_EQ(repeated.size(), 2000);
    const QByteArray cipher = QByteArray::fromBase64(
        VoIPUtil::des(kKey, QString::fromLatin1(repeated.toBase64())).toLatin1());
    // 2008 = 2000 + one full padding block, added because 2000 % 8 == 0.
    ASSERT_EQ(cipher.size(), 2008);
    const QByteArray block = QByteArray::fromHex("3FA40E8A984D4815");
    // Identical plaintext blocks give identical cipher blocks under ECB.
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(cipher.mid(i * 8, 8), block) << "block " << i;
    EXPECT_EQ(cipher.right(8), QByteArray::fromHex("086F9A1D74C94D4E"));

    // Lengths around the old 1,016-byte limit come back whole.
    for (const int size : {1016, 1017, 2000, 2001}) {
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 7 + 3);
        const QString cipherText = VoIPUtil::des(kKey, QString::fromLatin1(data.toBase64()));
        // The output is a single line of Base64.
        EXPECT_FALSE(cipherText.contains(u'\n'));
        EXPECT_EQ(decrypt(kKey, cipherText), data) << size;
    }
}

// The text is hashed as UTF-8: the Chinese case would differ if hashed as Latin-1 or UTF-16.
TEST(VoIPUtilCrypto, Md5IsLowerCaseHexOfUtf8) {
    const struct {
        QString text;
        QString digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {QStringLiteral("密码"), "a8105204604a0b11e916f3879aae3b0b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoIPUtil::md5(c.text), c.digest) << c.text.toStdString();
}

// Expects 32 lowercase hex digits with no dashes, different on each call.
TEST(VoIPUtilCrypto, MakeUUIDIsFreshLowerCaseHex) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    const QString first = VoIPUtil::makeUUID();
    EXPECT_TRUE(hex.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, VoIPUtil::makeUUID());
}

} // namespace
