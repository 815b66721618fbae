// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Foundation/PrivateFiles.h"

#include "Platform/Foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::PrivateFiles {

namespace {

constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

QString reason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Drops every group and others bit of an existing folder or regular file; anything else at a
// file's path is left to its reader to report.
bool narrow(const QString& path, const char* kind) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT;
    const bool folder = qstrcmp(kind, "folder") == 0;
    if (!(info.st_mode & kGroupAndOthers) || bool(S_ISDIR(info.st_mode)) != folder)
        return true;
    if (::chmod(name.constData(), info.st_mode & 07777 & ~kGroupAndOthers) != 0) {
        qCWarning(lcFoundation).noquote()
            << "cannot make the" << kind << path << "private:" << reason();
        return false;
    }
    qCInfo(lcFoundation).noquote() << "the" << kind << path << "was open to others; now private";
    return true;
}

} // namespace

bool makeFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString path;
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
            qCWarning(lcFoundation).noquote()
                << "cannot create the folder" << path << ":" << reason();
            return false;
        }
    }
    if (!QFileInfo(absolute).isDir()) {
        qCWarning(lcFoundation).noquote() << absolute << "is not a folder";
        return false;
    }
    return narrow(absolute, "folder");
}

bool prepareFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != EEXIST) {
        qCWarning(lcFoundation).noquote() << "cannot create" << path << ":" << reason();
        return false;
    }
    return narrow(path, "file");
}

bool narrowFile(const QString& path) {
    return narrow(path, "file");
}

} // namespace platform::PrivateFiles
