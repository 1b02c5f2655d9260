// The door's paths and checks: where a path lies (inside the data folder or
// not), what is at it, what a write may replace, the folders a write goes
// through, and the folders made and the files removed.
#include "model/DiskShared.h"

#include "model/AppState.h"
#include "model/VbError.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace disk::detail;

namespace disk::detail {

// ---- Inside the data folder ----

// The data folder without a "/" at its end; empty when there is none.
QString dataRoot()
{
    QString folder = App().DataFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString realPathOf(const QString& path)
{
    char* real = ::realpath(nameOf(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString resolved = QFile::decodeName(real);
    std::free(real);
    return resolved;
}

bool liesIn(const QString& realPath, const QString& realRoot)
{
    if (realRoot.isEmpty())
        return false;
    if (realPath == realRoot)
        return true;
    return realPath.startsWith(realRoot) &&
           (realRoot.endsWith(QLatin1Char('/')) || realPath.at(realRoot.size()) == QLatin1Char('/'));
}

// Why a path written below the data folder does not lie inside it: a link on
// its way that leads out ("Leads outside the data folder (to /x)") or to
// nothing ("A link that leads to nothing (to /x)"). Empty for a path that
// does (or is not written below it). Each part below the data folder is
// looked at once; only when one is a link is the path resolved.
QString outsideReason(const QString& path)
{
    const QString root = dataRoot();
    if (root.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return QString();
    const QStringList parts = path.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = root;
    QString existing = root;  // the deepest part that is there
    bool link = false;
    bool lastIsLink = false;
    for (const QString& part : parts) {
        if (part == QLatin1String("..")) {  // a path that climbs is resolved whole
            link = true;
        }
        at += QLatin1Char('/') + part;
        struct stat st {};
        if (::lstat(nameOf(at).constData(), &st) != 0)
            break;
        existing = at;
        lastIsLink = S_ISLNK(st.st_mode);
        link = link || lastIsLink;
    }
    if (!link)
        return QString();
    const QString real = realPathOf(existing);
    if (real.isEmpty() || (lastIsLink && !QFileInfo::exists(existing)))
        return QStringLiteral("A link that leads to nothing (to %1)").arg(QFileInfo(existing).symLinkTarget());
    if (!liesIn(real, realPathOf(root)))
        return QStringLiteral("Leads outside the data folder (to %1)").arg(real);
    return QString();
}

// What the innermost disk::FolderChecks alive has found of folders.
disk::FolderChecks*& folderChecks()
{
    static disk::FolderChecks* current = nullptr;
    return current;
}

// outsideReason of a folder, looked at once while a FolderChecks lives.
QString folderOutsideReason(const QString& folder)
{
    disk::FolderChecks* checks = folderChecks();
    if (!checks)
        return outsideReason(folder);
    const auto it = checks->outside.constFind(folder);
    if (it != checks->outside.constEnd())
        return it.value();
    const QString reason = outsideReason(folder);
    checks->outside.insert(folder, reason);
    return reason;
}

// outsideReason of a file whose own entry has been looked at (`link` when it
// is one): its folder's, then, for a link, where the link leads.
QString fileOutsideReason(const QString& path, bool link)
{
    const QString root = dataRoot();
    if (root.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return QString();
    const QString folder = folderOf(path);
    const QString reason = folder == root ? QString() : folderOutsideReason(folder);
    if (!reason.isEmpty() || !link)
        return reason;
    const QString real = realPathOf(path);
    if (real.isEmpty() || !QFileInfo::exists(path))
        return QStringLiteral("A link that leads to nothing (to %1)").arg(QFileInfo(path).symLinkTarget());
    if (!liesIn(real, realPathOf(root)))
        return QStringLiteral("Leads outside the data folder (to %1)").arg(real);
    return QString();
}

// Where an open handle lies, as the system tells it.
QString handlePath(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, n)) : QString();
}

// Opens a folder for the writes into it. Below the data folder it is opened
// part by part from the data folder's own handle, no part followed where it
// is a link; a link on the way is followed only to a folder that the handle
// then opened shows to lie inside the data folder. What is written through
// the handle goes into that folder, whatever its path leads to later.
int openFolderSteps(const QString& folder)
{
    const QString root = dataRoot();
    if (root.isEmpty() || !folder.startsWith(root + QLatin1Char('/'))) {
        const int fd = ::open(nameOf(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            raiseFileError(Err::PathNotFound, lastPart(folder), systemErrorText(errno));
        return fd;
    }
    // The data folder itself may be reached through a link.
    Descriptor at{::open(nameOf(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (at.fd < 0)
        raiseFileError(Err::PathNotFound, lastPart(root), systemErrorText(errno));
    QString realRoot;
    auto checkInside = [&](int fd, const QString& part) {
        if (realRoot.isEmpty())
            realRoot = realPathOf(root);
        const QString real = handlePath(fd);
        if (!liesIn(real, realRoot)) {
            ::close(fd);
            raiseError(Err::PathFileAccess,
                       QStringLiteral("Leads outside the data folder (to %1): %2").arg(real, part));
        }
    };
    const QStringList parts = folder.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QByteArray name = nameOf(part);
        int next = ::openat(at.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int code = next < 0 ? errno : 0;
        struct stat st {};
        if (next < 0 && (code == ELOOP || code == ENOTDIR) &&
            ::fstatat(at.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            next = ::openat(at.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            code = next < 0 ? errno : 0;
            if (next < 0 && code == ENOENT)
                raiseError(Err::PathFileAccess, QStringLiteral("A link that leads to nothing: ") + part);
            if (next >= 0)
                checkInside(next, part);
        } else if (next >= 0 && part == QLatin1String("..")) {
            checkInside(next, part);
        }
        if (next < 0)
            raiseFileError(Err::PathNotFound, part, systemErrorText(code));
        ::close(at.fd);
        at.fd = next;
    }
    const int fd = at.fd;
    at.fd = -1;
    return fd;
}

void openFolderHandle(FolderHandle& handle, const QString& folder)
{
    disk::FolderChecks* checks = folderChecks();
    if (checks) {
        const auto it = checks->handles.constFind(folder);
        if (it != checks->handles.constEnd()) {
            handle.fd = it.value();
            return;
        }
    }
    handle.fd = openFolderSteps(folder);
    if (checks)
        checks->handles.insert(folder, handle.fd);
    else
        handle.own = true;
}

}  // namespace disk::detail

void CheckInDataFolder(const QString& path)
{
    const QString outside = outsideReason(path);
    if (!outside.isEmpty())
        raiseError(Err::PathFileAccess, outside);
}

namespace disk {

FolderChecks::FolderChecks() : mOuter(folderChecks()) { folderChecks() = this; }

FolderChecks::~FolderChecks()
{
    folderChecks() = mOuter;
    for (const int fd : std::as_const(handles))
        ::close(fd);
}

Entry EntryAt(const QString& path)
{
    struct stat st {};
    if (::lstat(nameOf(path).constData(), &st) != 0)
        return Entry::None;
    if (S_ISLNK(st.st_mode))
        return Entry::Link;
    if (S_ISDIR(st.st_mode))
        return Entry::Folder;
    return S_ISREG(st.st_mode) ? Entry::File : Entry::Other;
}

QString EntryWords(const QString& path)
{
    struct stat st {};
    if (::lstat(nameOf(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    switch (st.st_mode & S_IFMT) {
    case S_IFREG: return QStringLiteral("a file");
    case S_IFDIR: return QStringLiteral("a folder");
    case S_IFLNK: return QStringLiteral("a link");
    case S_IFIFO: return QStringLiteral("a FIFO");
    case S_IFSOCK: return QStringLiteral("a socket");
    case S_IFCHR: return QStringLiteral("a character device");
    case S_IFBLK: return QStringLiteral("a block device");
    }
    return QStringLiteral("no file");
}

namespace {
disk::Stamp stampFrom(const struct stat& st)
{
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, quint64(st.st_ino),
            quint64(st.st_dev)};
}
}  // namespace

Stamp LinkStampOf(const QString& path)
{
    struct stat st {};
    return ::lstat(nameOf(path).constData(), &st) == 0 ? stampFrom(st) : Stamp{};
}

namespace detail {

// CheckWriteTarget's looks; `permission` also asks whether the file itself
// may be written (once is enough: the write replaces it whole).
void checkTarget(const QString& path, bool permission)
{
    const QString fileName = lastPart(path);
    const QString folder = folderOf(path);
    struct stat st {};
    FolderChecks* checks = folderChecks();
    if (!checks || !checks->writable.contains(folder)) {
        if (::stat(nameOf(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            const int code = ::stat(nameOf(folder).constData(), &st) != 0 ? errno : ENOTDIR;
            raiseFileError(Err::PathNotFound, lastPart(folder), systemErrorText(code));
        }
        const QString folderOutside = folderOutsideReason(folder);
        if (!folderOutside.isEmpty())
            raiseError(Err::PathFileAccess, folderOutside + QStringLiteral(": ") + lastPart(folder));
        if (::access(nameOf(folder).constData(), W_OK) != 0)
            raiseFileError(Err::PathFileAccess, fileName, systemErrorText(errno));
        // A folder another program holds (a backup tool, a copy that is
        // stuck) is waited for here, before anything is written into it.
        FolderHandle handle;
        openFolderHandle(handle, folder);
        { const FolderHold free(handle.fd, folder); }
        if (checks)
            checks->writable.insert(folder);
    }
    if (::lstat(nameOf(path).constData(), &st) != 0) {
        if (errno != ENOENT)
            raiseFileError(Err::PathFileAccess, fileName, systemErrorText(errno));
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        // Never written through; one that leads out or to nothing says so.
        const QString outside = fileOutsideReason(path, true);
        if (!outside.isEmpty())
            raiseError(Err::PathFileAccess, outside + QStringLiteral(": ") + fileName);
        if (!QFileInfo::exists(path))
            raiseError(Err::PathFileAccess, QStringLiteral("A link that leads to nothing (to %1): %2")
                                                .arg(QFileInfo(path).symLinkTarget(), fileName));
        raiseError(Err::PathFileAccess, QStringLiteral("Not a regular file: ") + fileName);
    }
    if (S_ISDIR(st.st_mode))
        raiseFileError(Err::PathFileAccess, fileName, systemErrorText(EISDIR));
    if (!S_ISREG(st.st_mode))
        raiseError(Err::PathFileAccess, QStringLiteral("Not a regular file: ") + fileName);
    if (permission && ::access(nameOf(path).constData(), W_OK) != 0)
        raiseFileError(Err::PathFileAccess, fileName, systemErrorText(errno));
}

}  // namespace detail

void CheckWriteTarget(const QString& path)
{
    FolderChecks* checks = folderChecks();
    if (checks && checks->targets.contains(path))
        return;
    checkTarget(path, true);
    if (checks)
        checks->targets.insert(path);
}

void MakeFolders(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || (::stat(nameOf(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)))
        return;
    const QString folder = folderOf(path);
    if (folder != path)
        MakeFolders(folder);
    const QString outside = outsideReason(folder);
    if (!outside.isEmpty())
        raiseError(Err::PathFileAccess, outside + QStringLiteral(": ") + lastPart(folder));
    if (::mkdir(nameOf(path).constData(), 0777) != 0 &&
        !(errno == EEXIST && ::stat(nameOf(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))) {
        const int code = errno == EEXIST ? ENOTDIR : errno;
        raiseFileError(Err::PathNotFound, lastPart(path), systemErrorText(code));
    }
}

void MakeNewFolder(const QString& path)
{
    const QString folder = folderOf(path);
    const QString outside = outsideReason(folder);
    if (!outside.isEmpty())
        raiseError(Err::PathFileAccess, outside + QStringLiteral(": ") + lastPart(folder));
    if (::mkdir(nameOf(path).constData(), 0777) != 0)
        raiseFileError(errno == EEXIST ? Err::PathFileAccess : Err::PathNotFound, lastPart(path),
                       systemErrorText(errno));
}

bool RemoveFile(const QString& path, const Stamp* only)
{
    struct stat st {};
    if (::lstat(nameOf(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!outsideReason(folderOf(path)).isEmpty())
        return false;
    if (only && stampFrom(st) != *only)
        return false;
    return ::unlink(nameOf(path).constData()) == 0;
}

bool RemoveEmptyFolder(const QString& path)
{
    struct stat st {};
    if (::lstat(nameOf(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !outsideReason(path).isEmpty())
        return false;
    return ::rmdir(nameOf(path).constData()) == 0;
}

}  // namespace disk

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
