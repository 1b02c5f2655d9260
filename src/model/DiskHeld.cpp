// The door's held files: a file of its own that a copy of the program makes,
// holds open and locked while it runs, takes over from a copy gone, and lets go.
#include "model/DiskShared.h"

#include "model/AppState.h"
#include "model/VbError.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace disk::detail;

namespace {

// How long a folder another program holds is waited for, in steps of what
// length (milliseconds).
constexpr int kBusyAfterMs = 5000;
constexpr int kBusyStepMs = 50;

FolderWait& folderWait()
{
    static FolderWait wait;
    return wait;
}

}  // namespace

namespace disk::detail {

LockTaken lockWithin(int fd, int patienceMs, int stepMs)
{
    for (int waited = 0;; waited += stepMs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LockTaken::Held;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return LockTaken::NoLock;
        if (waited >= patienceMs)
            return LockTaken::TimedOut;
        if (folderWait())
            folderWait()(stepMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
}

FolderHold::FolderHold(int folder, const QString& path) : fd(folder)
{
    // A folder that takes no lock is not waited for.
    if (lockWithin(fd, kBusyAfterMs, kBusyStepMs) == LockTaken::TimedOut)
        raiseError(Err::PathFileAccess,
                   QStringLiteral("The folder %1 is busy: another program has held it for %2 seconds (a backup "
                                  "tool, or a copy of the program that is stuck), so nothing is written into it. "
                                  "Try again once it is free.")
                       .arg(path)
                       .arg(kBusyAfterMs / 1000));
}

FolderHold::~FolderHold() { ::flock(fd, LOCK_UN); }

}  // namespace disk::detail

namespace disk {

int CreateHeldFile(const QString& path, const QByteArray& bytes, int& error)
{
    error = 0;
    // Made whole and locked under a name of its own, then given its name
    // only while nothing has it: no other copy ever sees it empty or free.
    try {
        FolderHandle folder;
        openFolderHandle(folder, folderOf(path));
        PendingFile pending;
        makePending(pending, folder.fd, path, nullptr);
        int code = writeAll(pending.fd, bytes);
        if (code != 0) {
            error = code;
            return -1;
        }
        const QByteArray name = nameOf(lastPart(path));
        code = linkName(folder.fd, pending.name, name);
        if (code == 0) {
            const int fd = pending.fd;
            pending.fd = -1;  // its other name goes; the file stays open and locked
            return fd;
        }
        if (cannotLinkHere(code)) {
            // A folder without links: renamed while nothing has the name,
            // under the hold every copy takes for its moves.
            const FolderHold hold(folder.fd, folderOf(path));
            code = renameIfFree(folder.fd, pending.name, name);
            if (code == 0) {
                pending.name.clear();
                const int fd = pending.fd;
                pending.fd = -1;
                return fd;
            }
        }
        error = code;
        return -1;
    } catch (const VbError& e) {
        error = e.number() == Err::PathFileAccess ? EXDEV : ENOENT;
        return -1;
    }
}

int TakeHeldFile(const QString& path, QByteArray& content, int& error)
{
    error = 0;
    content.clear();
    // Opened for reading only: a file left read-only is taken over as well,
    // as it is replaced, never written into.
    Descriptor d{::open(nameOf(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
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

int ReplaceHeldFile(int fd, const QString& path, const QByteArray& bytes, int& error)
{
    error = 0;
    const Descriptor taken{fd};
    try {
        FolderHandle folder;
        openFolderHandle(folder, folderOf(path));
        PendingFile pending;
        makePending(pending, folder.fd, path, nullptr);
        int code = writeAll(pending.fd, bytes);
        if (code == 0)
            code = commitFaultAt(path);
        if (code != 0) {
            error = code;
            return -1;
        }
        // The file at the name is still the one taken, looked at in the same
        // step as it is replaced: of two copies that took it one after the
        // other, only the first replaces it.
        const FolderHold hold(folder.fd, folderOf(path));
        struct stat held {};
        struct stat there {};
        if (::fstat(fd, &held) != 0 ||
            ::fstatat(folder.fd, nameOf(lastPart(path)).constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(there.st_mode) || held.st_ino != there.st_ino || held.st_dev != there.st_dev) {
            error = ESTALE;
            return -1;
        }
        if (::renameat(folder.fd, pending.name.constData(), folder.fd, nameOf(lastPart(path)).constData()) != 0) {
            error = errno;
            return -1;
        }
        pending.name.clear();
        const int made = pending.fd;
        pending.fd = -1;
        return made;
    } catch (const VbError& e) {
        error = e.number() == Err::PathFileAccess ? EACCES : ENOENT;
        return -1;
    }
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

void SetFolderWait(FolderWait wait) { folderWait() = std::move(wait); }
