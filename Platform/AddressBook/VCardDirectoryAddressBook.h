// SPDX-License-Identifier: GPL-3.0-or-later
// The address book on Linux: a folder of vCard files (*.vcf, *.vcard), only ever read, with
// stable record ids and a watcher that reports changes, debounced. Main thread.
#pragma once

#include "Platform/AddressBook/AddressBook.h"
#include "Platform/Foundation/Scheduler.h"

#include <QString>

class QFileSystemWatcher;

namespace platform {

class VCardDirectoryAddressBook : public AddressBook {
public:
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
    static constexpr qint64 kDebounceMs = 300;

    // The folder of the user default "AddressBook/Directory", else AppDataLocation/contacts,
    // with the id map in AppDataLocation; null when the folder cannot be made or read.
    static std::unique_ptr<VCardDirectoryAddressBook> create();
    static std::unique_ptr<VCardDirectoryAddressBook> create(const QString& directory,
                                                             const QString& idMapPath);
    static QString defaultDirectory();
    static QString defaultIdMapPath();

    ~VCardDirectoryAddressBook() override;

    AuthorizationStatus authorizationStatus() const override;
    void requestAccess(std::function<void(bool granted)> callback) override;
    QList<Person> copyAllPeople() override;
    void registerExternalChange(std::function<void()> callback) override;
    void unregisterExternalChange() override;

    QString directory() const { return directory_; }

private:
    VCardDirectoryAddressBook(const QString& directory, const QString& idMapPath);
    QStringList cardFiles() const;
    void watchFiles();
    void changed();
    void settled();

    const QString directory_;
    const QString idMapPath_;
    QFileSystemWatcher* watcher_; // released with deleteLater
    Scheduler::Handle pending_ = 0;
    std::function<void()> callback_;
};

} // namespace platform
