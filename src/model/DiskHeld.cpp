// The door's held files: a file of its own that a copy of the program makes,
// holds open and locked while it runs, takes over from a copy gone, and lets go.
#include "model/DiskShared.h"

#include "model/AppState.h"
#include "model/VbError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace disk::detail;

namespace disk {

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
