// The door's writing: a file replaced or made whole through a new file beside
// it, and the new files a write killed part way left behind.
#include "model/DiskShared.h"

#include "model/AppState.h"
#include "model/VbError.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace disk::detail;

namespace {

CommitFault& commitFault()
{
    static CommitFault fault;
    return fault;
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

}  // namespace

namespace disk::detail {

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

// The file a write goes to first: ".qm-" and six letters in the target's
// folder, made exclusively (never through a link), the target's permissions
// given to it when there is one. It holds an advisory lock on itself from
// the moment it is made until it has become the target or gone: a copy that
// finds a ".qm-" file nobody holds knows its writer has died (RemoveLeftovers).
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

}  // namespace disk::detail

namespace disk {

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

bool CopyFile(const QString& from, const QString& to)
{
    try {
        CreateFile(to, ReadWholeFile(from, FileKind::DatalogList));
        return true;
    } catch (const VbError&) {
        return false;
    }
}

}  // namespace disk

void SetCommitFault(CommitFault fault) { commitFault() = std::move(fault); }
