// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/AddressBook/VCardDirectoryAddressBook.h"

#include "Platform/AddressBook/AddressBookAccess.h"
#include "Platform/AddressBook/AddressBookLog.h"
#include "Platform/AddressBook/RecordIdMap.h"
#include "Platform/AddressBook/VCardParser.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace platform {

namespace {

// Serves the address book from a folder of vCard files. create() checks the folder, and the
// constructor connects a file-system watcher. Each copyAllPeople() call parses every *.vcf and
// *.vcard file again and gives each card a record id from a RecordIdMap that is loaded and saved
// within that call. Watcher signals go through changed(), which restarts a kDebounceMs timer, so a
// burst of edits ends in one settled(); settled() adds new paths to the watch and then runs the
// registered callback. pending_ holds the open timer's handle, and the destructor cancels it.
QString appDataPath(const QString& name) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
}

// The card's key in the id map: its UID, unless it has none or repeats one already seen.
QString cardKey(const VCard& card, const QString& fileName, int position, QSet<QString>& seenUids) {
    // The first card with a given UID keeps a "uid:" key. A later duplicate, or a card without a
    // UID, falls back to file and position: the third card of a.vcf becomes "file:a.vcf#2", so its
    // id follows its place in that file.
    if (!card.uid.isEmpty() && !seenUids.contains(card.uid)) {
        seenUids.insert(card.uid);
        return QStringLiteral("uid:") + card.uid;
    }
    return QStringLiteral("file:%1#%2").arg(fileName).arg(position);
}

} // namespace

QString VCardDirectoryAddressBook::defaultDirectory() {
    const QString chosen =
        UserDefaults::shared().stringForKey(QStringLiteral("AddressBook/Directory"));
    // An empty or unset user default means the folder inside the data location.
    return chosen.isEmpty() ? appDataPath(QStringLiteral("contacts")) : chosen;
}

QString VCardDirectoryAddressBook::defaultIdMapPath() {
    return appDataPath(QStringLiteral("addressbook-ids.plist"));
}

std::unique_ptr<VCardDirectoryAddressBook> VCardDirectoryAddressBook::create() {
    return create(defaultDirectory(), defaultIdMapPath());
}

std::unique_ptr<VCardDirectoryAddressBook>
VCardDirectoryAddressBook::create(const QString& directory, const QString& idMapPath) {
    const QFileInfo info(directory);
    // mkpath also succeeds when the folder already exists. The QFileInfo checks then require a
    // folder that can be read and listed (executable).
    if (!QDir().mkpath(directory) || !info.isDir() || !info.isReadable() || !info.isExecutable()) {
        qCWarning(lcAddressBook) << "The address-book folder" << directory
                                 << "cannot be made or read";
        return nullptr;
    }
    return std::unique_ptr<VCardDirectoryAddressBook>(
        new VCardDirectoryAddressBook(directory, idMapPath));
}

VCardDirectoryAddressBook::VCardDirectoryAddressBook(const QString& directory,
                                                     const QString& idMapPath)
    : directory_(directory), idMapPath_(idMapPath), watcher_(new QFileSystemWatcher) {
    // Both signals end in changed(). The watcher is the connection context, so these connections
    // end when the watcher is deleted.
    QObject::connect(watcher_, &QFileSystemWatcher::directoryChanged, watcher_,
                     [this] { changed(); });
    QObject::connect(watcher_, &QFileSystemWatcher::fileChanged, watcher_, [this] { changed(); });
    watchFiles();
}

VCardDirectoryAddressBook::~VCardDirectoryAddressBook() {
    // Cancelling here keeps a scheduled settled() from running after this object is gone.
    if (pending_)
        Scheduler::shared().cancel(pending_);
    // This may run inside a change callback: the watcher goes once control is back in the loop.
    QObject::disconnect(watcher_, nullptr, nullptr, nullptr);
    watcher_->deleteLater();
}

AuthorizationStatus VCardDirectoryAddressBook::authorizationStatus() const {
    return AddressBookAccess::status();
}

void VCardDirectoryAddressBook::requestAccess(std::function<void(bool granted)> callback) {
    AddressBookAccess::shared().request(std::move(callback));
}

QStringList VCardDirectoryAddressBook::cardFiles() const {
    // Only regular files, sorted by name, so cards are read, and file-position keys formed, in the
    // same order on each call.
    return QDir(directory_)
        .entryList({QStringLiteral("*.vcf"), QStringLiteral("*.vcard")}, QDir::Files, QDir::Name);
}

QList<Person> VCardDirectoryAddressBook::copyAllPeople() {
    // The id map is read from disk on each call and saved at the end, so ids carry over between
    // calls and runs.
    RecordIdMap ids(idMapPath_);
    QSet<QString> seenUids;
    QList<Person> people;
    const QDir dir(directory_);
    for (const QString& fileName : cardFiles()) {
        QFile file(dir.filePath(fileName));
        // Checked before opening. The read below is also capped at kMaxFileBytes, in case the file
        // grew in between.
        if (file.size() > kMaxFileBytes) {
            qCWarning(lcAddressBook) << "Skipped" << file.fileName() << "- larger than 8 MiB";
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcAddressBook) << "Cannot read" << file.fileName() << file.errorString();
            continue;
        }
        const QList<VCard> cards = VCardParser::parse(file.read(kMaxFileBytes), file.fileName());
        for (int position = 0; position < cards.size(); ++position) {
            const VCard& card = cards.at(position);
            Person person;
            // seenUids spans all files, so a UID already used in another file also falls back to a
            // file key.
            person.recordID = ids.idFor(cardKey(card, fileName, position, seenUids));
            person.firstName = card.firstName;
            person.lastName = card.lastName;
            person.organization = card.organization;
            person.phones = card.phones;
            people.append(person);
        }
    }
    // Saved once after all cards; the map writes only when new keys were added.
    ids.save();
    // Sorted by record id, so cards seen for the first time, which take the next counter value,
    // come after known ones.
    std::stable_sort(people.begin(), people.end(),
                     [](const Person& a, const Person& b) { return a.recordID < b.recordID; });
    return people;
}

void VCardDirectoryAddressBook::registerExternalChange(std::function<void()> callback) {
    // Only one callback is kept; registering again replaces it.
    callback_ = std::move(callback);
}

void VCardDirectoryAddressBook::unregisterExternalChange() {
    callback_ = nullptr;
}

void VCardDirectoryAddressBook::watchFiles() {
    // The folder itself is watched for added, removed and renamed files, and each card file for
    // edits in place.
    QStringList paths{directory_};
    const QDir dir(directory_);
    for (const QString& fileName : cardFiles())
        paths.append(dir.filePath(fileName));
    // Only paths not yet watched are added, so calling this after every change does not add
    // duplicates.
    const QStringList watched = watcher_->files() + watcher_->directories();
    QStringList fresh;
    for (const QString& path : paths)
        if (!watched.contains(path))
            fresh.append(path);
    if (!fresh.isEmpty())
        watcher_->addPaths(fresh);
}

void VCardDirectoryAddressBook::changed() {
    // Each change restarts the timer: three changes 100 ms apart give one settled(), 300 ms after
    // the last.
    if (pending_)
        Scheduler::shared().cancel(pending_);
    pending_ = Scheduler::shared().after(kDebounceMs, watcher_, [this] { settled(); });
}

void VCardDirectoryAddressBook::settled() {
    pending_ = 0;
    watchFiles(); // files that appeared, or were replaced by a rename, are watched again
    // A copy: the callback may destroy this handle, and the function with it.
    if (const std::function<void()> callback = callback_)
        callback();
}

} // namespace platform
