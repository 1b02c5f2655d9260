#include "model/Disk.h"

#include "model/AppState.h"
#include "model/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int DeviceIoError = 57;
constexpr int FileAlreadyExists = 58;
constexpr qint64 kMegabyte = 1024 * 1024;

CommitFault& commitFault()
{
    static CommitFault fault;
    return fault;
}

QByteArray nameOf(const QString& path) { return QFile::encodeName(path); }

QString lastPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Closes a descriptor as it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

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

// ---- Reading ----

QString kindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Project: return QStringLiteral("project file");
    case FileKind::Task: return QStringLiteral("task file");
    case FileKind::Sub: return QStringLiteral("sub file");
    case FileKind::Firmware: return QStringLiteral("firmware file");
    case FileKind::DatalogList: return QStringLiteral("datalog list");
    case FileKind::Lock: return QStringLiteral("lock file");
    case FileKind::Settings: return QStringLiteral("settings file");
    }
    return QStringLiteral("file");
}

QString tooLargeText(FileKind kind)
{
    return QStringLiteral("Too large for a %1 (over %2)")
        .arg(kindName(kind),
             LargestFile(kind) >= kMegabyte ? QStringLiteral("%1 MB").arg(LargestFile(kind) / kMegabyte)
                                            : QStringLiteral("%1 bytes").arg(LargestFile(kind)));
}

// Why a path could not be looked at or opened, asked of the file system only
// then: nearly every open succeeds.
[[noreturn]] void raiseOpenFailure(const QString& path)
{
    struct stat st {};
    const QString folder = folderOf(path);
    if (::stat(nameOf(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        raiseError(Err::PathNotFound);
    if (::lstat(nameOf(path).constData(), &st) != 0)
        raiseError(Err::FileNotFound);
    raiseError(Err::PathFileAccess);
}

// A folder does not open as a file; a FIFO, a socket or a device is never
// read, nor a file larger than its kind allows.
void checkReadable(const struct stat& st, FileKind kind)
{
    if (S_ISDIR(st.st_mode))
        raiseError(Err::PathFileAccess);
    if (!S_ISREG(st.st_mode))
        raiseError(Err::PathFileAccess, QStringLiteral("Not a regular file"));
    if (st.st_size > LargestFile(kind))
        raiseError(Err::PathFileAccess, tooLargeText(kind));
}

// ---- Writing ----

// Writes every byte to the open file; 0, or the system's error number of
// the write that failed.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        left -= qsizetype(n);
    }
    return 0;
}

// Reads the open file to its end: the bytes its size promises and one more
// in the first read, then whatever it has beyond them (a file that grew, or
// one whose size is not known), never more than one byte over `largest`. 0,
// or the system's error number of the read that failed.
int readAllFrom(int fd, qint64 size, qint64 largest, QByteArray& data)
{
    data.resize(qsizetype(std::min(size, largest) + 1));
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > largest)
                break;
            data.resize(qsizetype(std::min<qint64>(largest + 1, std::max<qint64>(2 * qint64(got), 4096))));
        }
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    data.resize(got);
    return 0;
}

// True when the regular file at path holds exactly these bytes. It is opened
// as the reader opens a file, without waiting and not through a link.
bool holdsBytes(const QString& path, const QByteArray& bytes)
{
    Descriptor d{::open(nameOf(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    if (d.fd < 0)
        return false;
    struct stat st {};
    if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != bytes.size())
        return false;
    // One byte more than expected is asked for: a file that grew since holds more.
    QByteArray data;
    return readAllFrom(d.fd, st.st_size, bytes.size(), data) == 0 && data == bytes;
}

// The file a write goes to first: ".qm-" and six letters in the target's
// folder, made exclusively (never through a link), the target's permissions
// given to it when there is one. It holds an advisory lock on itself from
// the moment it is made until it has become the target or gone: a copy that
// finds a ".qm-" file nobody holds knows its writer has died (RemoveLeftovers).
struct PendingFile {
    int folder = -1;  // the handle of the folder it lies in
    QByteArray name;
    int fd = -1;
    ~PendingFile()
    {
        if (!name.isEmpty())
            ::unlinkat(folder, name.constData(), 0);
        if (fd >= 0)
            ::close(fd);
    }
};

constexpr char kPendingPrefix[] = ".qm-";

void makePending(PendingFile& pending, int folder, const QString& target, const struct stat* old)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    pending.folder = folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = kPendingPrefix;
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                raiseFileError(Err::PathFileAccess, lastPart(target), systemErrorText(errno));
            continue;
        }
        // Another copy clearing leftovers may have taken the new file for
        // one: it is locked (and waited on while that copy looks), then
        // kept only while it still has its name.
        struct stat st {};
        if (::flock(fd, LOCK_EX) == 0 && (::fstat(fd, &st) != 0 || st.st_nlink == 0)) {
            ::close(fd);
            continue;
        }
        pending.name = name;
        pending.fd = fd;
        if (old)
            ::fchmod(fd, old->st_mode & 07777);
        return;
    }
    raiseFileError(Err::PathFileAccess, lastPart(target), systemErrorText(EEXIST));
}

// Moves the finished file to the target's name, both in the folder given:
// over the regular file there, or, where none was, only while none is.
int moveInto(int folder, const QByteArray& from, const QByteArray& to, bool replace)
{
    if (replace)
        return ::renameat(folder, from.constData(), folder, to.constData()) == 0 ? 0 : errno;
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that can't rename without replacing: a second name, made
    // only while none is there, then the first goes.
    if (::linkat(folder, from.constData(), folder, to.constData(), 0) != 0)
        return errno;
    ::unlinkat(folder, from.constData(), 0);
    return 0;
}

// What the regular file at the name in the folder holds, read as the
// reader reads a file (without waiting, not through a link); size -1 when
// nothing is there. A link, a FIFO or a folder met there is refused.
disk::Content contentAt(int folder, const QByteArray& name, const QString& fileName)
{
    Descriptor d{::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
    if (d.fd < 0) {
        if (errno == ENOENT)
            return {};
        if (errno == ELOOP)
            raiseError(Err::PathFileAccess, QStringLiteral("Not a regular file: ") + fileName);
        raiseFileError(Err::PathFileAccess, fileName, systemErrorText(errno));
    }
    struct stat st {};
    if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode))
        raiseError(Err::PathFileAccess, QStringLiteral("Not a regular file: ") + fileName);
    // A file larger than any the program writes is not what this copy saw:
    // its size tells, unread.
    qint64 largest = 0;
    for (const FileKind kind : {FileKind::Project, FileKind::Task, FileKind::DatalogList, FileKind::Settings})
        largest = std::max(largest, LargestFile(kind));
    QByteArray data;
    if (const int code = readAllFrom(d.fd, st.st_size, largest, data); code != 0)
        raiseFileError(DeviceIoError, fileName, systemErrorText(code));
    if (data.size() > largest)
        return {qint64(st.st_size), {}};
    return disk::ContentOf(data);
}

// Holds the advisory lock of a folder's handle while it lives: the look at a
// file and its replacement are one step for every copy of the program.
struct FolderHold {
    int fd;
    explicit FolderHold(int folder) : fd(folder) { ::flock(fd, LOCK_EX); }
    ~FolderHold() { ::flock(fd, LOCK_UN); }
};

// A folder's handle for a write: the one the FolderChecks alive keeps, or one
// of its own.
struct FolderHandle {
    int fd = -1;
    bool own = false;
    ~FolderHandle()
    {
        if (own && fd >= 0)
            ::close(fd);
    }
};

void openFolderHandle(FolderHandle& handle, const QString& folder);

// Writes the bytes into a new file beside the target and moves it there:
// over the regular file there when `replace`, else only to a free name. With
// `expected`, the file at the target is looked at in the same step as it is
// replaced, and left as it is (Same, Changed) unless it still is what this
// copy saw there (or nothing).
disk::Replaced writeWhole(const QString& path, const QByteArray& bytes, bool replace,
                          const disk::Content* expected = nullptr, disk::Content* found = nullptr)
{
    const QString fileName = lastPart(path);
    const QByteArray name = nameOf(fileName);
    FolderHandle folder;
    openFolderHandle(folder, folderOf(path));
    struct stat old {};
    const bool had = ::fstatat(folder.fd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    PendingFile pending;
    makePending(pending, folder.fd, path, had ? &old : nullptr);
    // The bytes go straight to the file, so that a write that fails tells the
    // system's reason (a full disk, a file-size limit). A device that takes
    // fewer bytes than it was given can still report success; the file's size
    // tells.
    int code = writeAll(pending.fd, bytes);
    struct stat st {};
    if (code == 0 && (::fstat(pending.fd, &st) != 0 || st.st_size != bytes.size()))
        code = EIO;
    if (code == 0 && commitFault())
        code = commitFault()(path);
    if (code == 0 && ::fdatasync(pending.fd) != 0)
        code = errno;
    if (code != 0)
        raiseFileError(DeviceIoError, fileName, systemErrorText(code));
    const FolderHold hold(folder.fd);
    if (expected) {
        const disk::Content now = contentAt(folder.fd, name, fileName);
        if (found)
            *found = now;
        if (now == disk::ContentOf(bytes))
            return disk::Replaced::Same;
        if (now.size >= 0 && now != *expected)
            return disk::Replaced::Changed;
    }
    // What is at the target is looked at once more: what came there meanwhile
    // is not replaced unless it is a regular file.
    struct stat now {};
    const bool there = ::fstatat(folder.fd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && !S_ISREG(now.st_mode))
        raiseError(Err::PathFileAccess, QStringLiteral("Not a regular file: ") + fileName);
    if (there && !replace)
        raiseFileError(FileAlreadyExists, fileName);
    code = moveInto(folder.fd, pending.name, name, there);
    if (code == EEXIST && !replace)
        raiseFileError(FileAlreadyExists, fileName);
    if (code != 0)
        raiseFileError(DeviceIoError, fileName, systemErrorText(code));
    pending.name.clear();  // it is the target now
    return disk::Replaced::Written;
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

}  // namespace

// ---- Reading a file whole ----

qint64 LargestFile(FileKind kind)
{
    switch (kind) {
    // Six port lines, at most 9 tasks and 8 subs, and the named values: even
    // a few thousand constants and ranges stay well under 1 MB.
    case FileKind::Project: return 4 * kMegabyte;
    // A grid holds at most 80 commands, a record of well under 300 bytes each:
    // 80 blocks whose bodies are full make 6480 records, under 2 MB.
    case FileKind::Task:
    case FileKind::Sub: return 8 * kMegabyte;
    // A 16 KB image, even in S-records of one byte each, is under 250 KB.
    case FileKind::Firmware: return 1 * kMegabyte;
    // The brick's datalog holds at most 32767 entries, a line of the list each.
    case FileKind::DatalogList: return 16 * kMegabyte;
    // A process number, the program's and the computer's names and two ids.
    case FileKind::Lock: return 4096;
    // A few dozen preferences.
    case FileKind::Settings: return 1 * kMegabyte;
    }
    return kMegabyte;
}

QByteArray ReadWholeFile(const QString& path, FileKind kind)
{
    const QByteArray name = nameOf(path);
    // Opened without waiting (a FIFO opened for reading waits for a writer)
    // and not through a link at its own name; what was opened is then looked
    // at through its handle, which no later change of the path can move. A
    // link there is followed only once it is found to stay inside.
    if (name.isEmpty())
        raiseOpenFailure(path);
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    Descriptor d{::open(name.constData(), flags | O_NOFOLLOW)};
    const bool link = d.fd < 0 && errno == ELOOP;
    const QString outside = fileOutsideReason(path, link);
    if (!outside.isEmpty())
        raiseError(Err::PathFileAccess, outside);
    if (link)
        d.fd = ::open(name.constData(), flags);
    if (d.fd < 0)
        raiseOpenFailure(path);
    struct stat st {};
    if (::fstat(d.fd, &st) != 0)
        raiseError(Err::PathFileAccess);
    checkReadable(st, kind);

    QByteArray data;
    if (readAllFrom(d.fd, st.st_size, LargestFile(kind), data) != 0)
        raiseError(DeviceIoError);
    if (data.size() > LargestFile(kind))
        raiseError(Err::PathFileAccess, tooLargeText(kind));
    return data;
}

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

Content ContentOf(const QByteArray& bytes) { return {qint64(bytes.size()), bytes}; }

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

namespace {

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

}  // namespace

void CheckWriteTarget(const QString& path)
{
    FolderChecks* checks = folderChecks();
    if (checks && checks->targets.contains(path))
        return;
    checkTarget(path, true);
    if (checks)
        checks->targets.insert(path);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes)
{
    // Looked at again as it is written: it may have changed since.
    checkTarget(path, false);
    // A file that holds these bytes already is left alone: its good copy is
    // never at risk and no write or sync is paid for it.
    if (holdsBytes(path, bytes))
        return false;
    writeWhole(path, bytes, true);
    return true;
}

Replaced ReplaceFileIf(const QString& path, const QByteArray& bytes, const Content& expected, Content& found)
{
    checkTarget(path, false);
    return writeWhole(path, bytes, true, &expected, &found);
}

void CreateFile(const QString& path, const QByteArray& bytes)
{
    checkTarget(path, true);
    if (EntryAt(path) != Entry::None)
        raiseFileError(FileAlreadyExists, lastPart(path));
    writeWhole(path, bytes, false);
}

int RemoveLeftovers(const QString& folder)
{
    FolderHandle handle;
    try {
        openFolderHandle(handle, folder);
    } catch (const VbError&) {  // no folder, or none inside: nothing of ours in it
        return 0;
    }
    const int listing = ::openat(handle.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return 0;
    }
    int removed = 0;
    const size_t prefix = sizeof kPendingPrefix - 1;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kPendingPrefix, prefix) != 0 || std::strlen(entry->d_name) != prefix + 6)
            continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        // A writer holds its file's lock until the file has its target's
        // name: one that can be locked has none left.
        Descriptor d{::openat(handle.fd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
        struct stat held {};
        struct stat there {};
        if (d.fd < 0 || ::fstat(d.fd, &held) != 0 || !S_ISREG(held.st_mode) || ::flock(d.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(handle.fd, entry->d_name, &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_ino == held.st_ino &&
            there.st_dev == held.st_dev && ::unlinkat(handle.fd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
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

QByteArray ReadUserFile(const QString& path, FileKind kind, QString& refusal, QString& writeTo)
{
    refusal.clear();
    writeTo = path;
    const QString fileName = lastPart(path);
    const QString folder = folderOf(path);
    struct stat st {};
    if (::stat(nameOf(folder).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        refusal = QStringLiteral("Not a folder: ") + folder;
        return {};
    }
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    Descriptor d{::open(nameOf(path).constData(), flags | O_NOFOLLOW)};
    const bool link = d.fd < 0 && errno == ELOOP;
    if (link)
        d.fd = ::open(nameOf(path).constData(), flags);
    if (d.fd < 0) {
        if (link && errno == ENOENT)
            refusal = QStringLiteral("A link that leads to nothing: ") + fileName;
        else if (errno != ENOENT)
            refusal = QStringLiteral("%1: %2").arg(systemErrorText(errno), fileName);
        return {};
    }
    if (::fstat(d.fd, &st) != 0) {
        refusal = QStringLiteral("%1: %2").arg(systemErrorText(errno), fileName);
        return {};
    }
    // A link is the user's choice only where it leads to a regular file of
    // the user's own.
    if (!S_ISREG(st.st_mode) || (link && st.st_uid != ::geteuid())) {
        const QString words = link ? QStringLiteral("a link") : EntryWords(path);
        refusal = QStringLiteral("Not a regular file (%1): %2").arg(words, fileName);
        return {};
    }
    if (st.st_size > LargestFile(kind)) {
        refusal = tooLargeText(kind) + QStringLiteral(": ") + fileName;
        return {};
    }
    if (link)
        writeTo = handlePath(d.fd);
    QByteArray data;
    if (const int code = readAllFrom(d.fd, st.st_size, LargestFile(kind), data); code != 0)
        refusal = QStringLiteral("%1: %2").arg(systemErrorText(code), fileName);
    else if (data.size() > LargestFile(kind))
        refusal = tooLargeText(kind) + QStringLiteral(": ") + fileName;
    return refusal.isEmpty() ? data : QByteArray();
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

bool CopyFile(const QString& from, const QString& to)
{
    try {
        CreateFile(to, ReadWholeFile(from, FileKind::DatalogList));
        return true;
    } catch (const VbError&) {
        return false;
    }
}

int CreateHeldFile(const QString& path, const QByteArray& bytes, int& error)
{
    error = 0;
    // Made whole and locked under a name of its own, then given its name
    // only while nothing has it: no other copy ever sees it empty or free.
    int fd = -1;
    try {
        FolderHandle folder;
        openFolderHandle(folder, folderOf(path));
        PendingFile pending;
        makePending(pending, folder.fd, path, nullptr);
        const int code = writeAll(pending.fd, bytes);
        if (code != 0) {
            error = code;
            return -1;
        }
        if (::linkat(folder.fd, pending.name.constData(), folder.fd, nameOf(lastPart(path)).constData(), 0) != 0) {
            error = errno;
            return -1;
        }
        fd = pending.fd;
        pending.fd = -1;  // its other name goes; the file stays open and locked
    } catch (const VbError& e) {
        error = e.number() == Err::PathFileAccess ? EXDEV : ENOENT;
        return -1;
    }
    return fd;
}

int TakeHeldFile(const QString& path, QByteArray& content, int& error)
{
    error = 0;
    content.clear();
    Descriptor d{::open(nameOf(path).constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
    struct stat st {};
    if (d.fd < 0 || ::fstat(d.fd, &st) != 0) {
        error = errno;
        return -1;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > LargestFile(FileKind::Lock)) {
        error = EINVAL;
        return -1;
    }
    // The one step that decides between copies: the lock on the file.
    if (::flock(d.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        error = EWOULDBLOCK;
        return -1;
    }
    content.resize(qsizetype(st.st_size));
    const ssize_t n = ::pread(d.fd, content.data(), size_t(content.size()), 0);
    content.resize(n > 0 ? qsizetype(n) : 0);
    const int fd = d.fd;
    d.fd = -1;
    return fd;
}

bool RewriteHeldFile(int fd, const QString& path, const QByteArray& bytes)
{
    struct stat held {};
    struct stat there {};
    if (::fstat(fd, &held) != 0 || ::lstat(nameOf(path).constData(), &there) != 0 || held.st_ino != there.st_ino ||
        held.st_dev != there.st_dev)
        return false;
    if (::ftruncate(fd, 0) != 0)
        return false;
    return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
}

void CloseHeldFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool ReleaseHeldFile(const QString& path, int fd, const Stamp& made, const QByteArray& bytes,
                     const QString& dataFolder)
{
    if (fd < 0)
        return false;
    // Below the data folder given, the file's folder must still lie inside it
    // (not moved out with a link left at its place).
    QString root = dataFolder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const bool inside = root.isEmpty() || !path.startsWith(root + QLatin1Char('/')) ||
                        liesIn(realPathOf(folderOf(path)), realPathOf(root));
    // What is at its name is looked at, never followed; the bytes are read
    // through the descriptor held, which is that very file when the stamps agree.
    bool removed = false;
    struct stat st {};
    const QByteArray name = nameOf(path);
    if (inside && ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && quint64(st.st_ino) == made.inode &&
        quint64(st.st_dev) == made.device && st.st_size == bytes.size()) {
        QByteArray held(bytes.size(), '\0');
        if (::pread(fd, held.data(), size_t(held.size()), 0) == held.size() && held == bytes)
            removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

}  // namespace disk

void SetCommitFault(CommitFault fault) { commitFault() = std::move(fault); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
