// The door's writing: a file replaced or made whole through a new file beside
// it, moved to its name as the folder allows (with or without hard links and
// exclusive renames).
#include "model/DiskShared.h"

#include "model/AppState.h"
#include "model/VbError.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace disk::detail;

namespace {

CommitFault& commitFault()
{
    static CommitFault fault;
    return fault;
}

int& linksRefused()
{
    static int error = 0;
    return error;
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
// over the regular file there, or, where none was, only while none is. The
// caller holds the folder (FolderHold).
int moveInto(int folder, const QByteArray& from, const QByteArray& to, bool replace)
{
    if (replace)
        return ::renameat(folder, from.constData(), folder, to.constData()) == 0 ? 0 : errno;
    int code = renameExclusive(folder, from, to);
    if (code == 0 || !cannotLinkHere(code))
        return code;
    // A file system that can't rename without replacing: a second name, made
    // only while none is there, then the first goes.
    code = linkName(folder, from, to);
    if (code == 0) {
        ::unlinkat(folder, from.constData(), 0);
        return 0;
    }
    if (!cannotLinkHere(code))
        return code;
    // Nor link: the folder's hold keeps every copy's move out meanwhile.
    return renameIfFree(folder, from, to);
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
    if (code == 0)
        code = commitFaultAt(path);
    if (code == 0 && ::fdatasync(pending.fd) != 0)
        code = errno;
    if (code != 0)
        raiseFileError(DeviceIoError, fileName, systemErrorText(code));
    const FolderHold hold(folder.fd, folderOf(path));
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

int commitFaultAt(const QString& path) { return commitFault() ? commitFault()(path) : 0; }

int linkName(int folder, const QByteArray& from, const QByteArray& to)
{
    if (linksRefused() != 0)
        return linksRefused();
    return ::linkat(folder, from.constData(), folder, to.constData(), 0) == 0 ? 0 : errno;
}

int renameExclusive(int folder, const QByteArray& from, const QByteArray& to)
{
    if (linksRefused() != 0)
        return linksRefused();
    return ::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

bool cannotLinkHere(int error) { return error == EPERM || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

int renameIfFree(int folder, const QByteArray& from, const QByteArray& to)
{
    struct stat st {};
    if (::fstatat(folder, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(folder, from.constData(), folder, to.constData()) == 0 ? 0 : errno;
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

void SetLinksRefused(int error) { linksRefused() = error; }
