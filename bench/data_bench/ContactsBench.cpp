// SPDX-License-Identifier: GPL-3.0-or-later
// The address book: a rebuild of 2,000 contacts from vCard files (parsing and the model's
// rebuild, with an index that does nothing) against reading the same files' bytes; number
// cleaning of 10,000 numbers against a plain digit filter.
#include "BenchDir.h"
#include "DKVoip/Public/AddressBook/ContactManager.h"
#include "Platform/AddressBook/VCardDirectoryAddressBook.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// 20 files × 100 cards gives the 2,000 contacts that the rebuild check expects.
constexpr int kFiles = 20;
constexpr int kCardsPerFile = 100;
constexpr int kNumbers = 10000;

// Cards take surnames from this list in turn by n % 6, so Chinese and Latin family names are
// mixed.
const QStringList kSurnames = {QStringLiteral("张"), QStringLiteral("王"),
                               QStringLiteral("李"), QStringLiteral("Smith"),
                               QStringLiteral("曾"), QStringLiteral("Brown")};

// Every callback does nothing, so the rebuild's time leaves out any work on the search index.
class NoIndex : public ContactIndex {
public:
    void AddContact(int, const QString&, const QStringList&) override {}
    void ReplaceContact(int, const QString&, const QStringList&) override {}
    void DeleteContact(int) override {}
};

// kFiles files of kCardsPerFile cards each, half with a UID.
void writeCards(const QString& folder) {
    // With n = f*100 + c, file 3 card 5 is n = 305. That number is odd, so the card gets
    // "UID:card-305". Its surname is kSurnames[305 % 6 = 5] = "Brown", its cell number is "+86
    // 138-10000305" and its work number is "(010) 6555-1305". Lines end in CRLF.
    QDir().mkpath(folder);
    for (int f = 0; f < kFiles; ++f) {
        QByteArray text;
        for (int c = 0; c < kCardsPerFile; ++c) {
            const int n = f * kCardsPerFile + c;
            text += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
            if (n % 2)
                text += "UID:card-" + QByteArray::number(n) + "\r\n";
            text += "N:" + kSurnames[n % kSurnames.size()].toUtf8() + ";Given" +
                    QByteArray::number(n) + ";;;\r\nFN:Given " + QByteArray::number(n) +
                    "\r\nTEL;TYPE=CELL:+86 138-" + QByteArray::number(10000000 + n) +
                    "\r\nTEL;TYPE=WORK:(010) 6555-" + QByteArray::number(1000 + n % 9000) +
                    "\r\nEND:VCARD\r\n";
        }
        // The two-digit zero padding (cards-00 to cards-19) makes name order the same as numeric
        // order.
        QFile file(
            QDir(folder).filePath(QStringLiteral("cards-%1.vcf").arg(f, 2, 10, QLatin1Char('0'))));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
}

void BM_ContactRebuild(benchmark::State& state) {
    const QTemporaryDir dir = makeBenchDir();
    const QString folder = dir.filePath(QStringLiteral("contacts"));
    writeCards(folder);
    // The defaults file sits in the scratch directory with AddressBook/AuthorizationStatus set to
    // 3. It is put in the ScopedShared scope before the model is created.
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.plist")));
    defaults.setValue(QStringLiteral("AddressBook/AuthorizationStatus"), 3);
    const platform::ScopedShared<platform::UserDefaults> scope(defaults);
    NoIndex index;
    // The factory builds the vCard address book over `folder`, with its ids.plist also in the
    // scratch directory.
    const auto model = ContactManager::create(
        [&] {
            return platform::VCardDirectoryAddressBook::create(
                folder, dir.filePath(QStringLiteral("ids.plist")));
        },
        index);
    for (auto _ : state) {
        model->filterContent();
        benchmark::DoNotOptimize(model->contactDic().size());
    }
    // The count is checked after the timed loop: if the rebuild does not give back all 2,000
    // contacts, the benchmark reports an error instead of a time.
    if (model->contactDic().size() != kFiles * kCardsPerFile)
        state.SkipWithError("the rebuild lost contacts");
}
BENCHMARK(BM_ContactRebuild)->Unit(benchmark::kMillisecond);

// This only reads every file's bytes in name order, which is the floor below any parsing.
void BM_ContactRebuild_Baseline(benchmark::State& state) {
    const QTemporaryDir dir = makeBenchDir();
    const QString folder = dir.filePath(QStringLiteral("contacts"));
    writeCards(folder);
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ContactRebuild_Baseline)->Unit(benchmark::kMillisecond);

// One third of the numbers (i % 3 == 0) take the "17951 139" form and the rest are "+86 138-…"
// numbers. For example, i = 0 gives "17951 139 10000000" and i = 1 gives "+86 138-1001-8001".
QStringList numbers() {
    QStringList list;
    for (int i = 0; i < kNumbers; ++i)
        list.append(i % 3
                        ? QStringLiteral("+86 138-%1-%2").arg(1000 + i % 9000).arg(8000 + i % 1000)
                        : QStringLiteral("17951 139 %1").arg(10000000 + i));
    return list;
}

void BM_ChangeString(benchmark::State& state) {
    const QStringList input = numbers();
    for (auto _ : state)
        for (const QString& number : input)
            benchmark::DoNotOptimize(ContactManager::changeString(number));
}
BENCHMARK(BM_ChangeString);

// Keeps only the digits, so "+86 138-1001-8001" becomes "8613810018001".
void BM_ChangeString_Baseline(benchmark::State& state) {
    const QStringList input = numbers();
    for (auto _ : state) {
        for (const QString& number : input) {
            QString digits;
            for (const QChar c : number)
                if (c.isDigit())
                    digits.append(c);
            benchmark::DoNotOptimize(digits);
        }
    }
}
BENCHMARK(BM_ChangeString_Baseline);

} // namespace
