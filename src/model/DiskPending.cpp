// The door's new files: the file a write goes to first, named for whose it
// is, and the clearing of those a write killed part way left behind.
#include "model/DiskShared.h"

#include "model/AppState.h"
#include "model/VbError.h"

#include <QRandomGenerator>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace disk::detail;

namespace {

// A new file's name: ".qm-", this computer's id (32 hex letters), the id of
// its start (8), the writing process's number and six random letters, apart
// by "-", then ".qmtmp":
//   .qm-5f0c...e1-9a3b11c2-4711-aB3dE9.qmtmp
// Only a name of exactly this shape is one this program made.
constexpr char kPendingPrefix[] = ".qm-";
constexpr char kPendingEnd[] = ".qmtmp";
constexpr int kMachineLength = 32;
constexpr int kStartLength = 8;
constexpr int kLetters = 6;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isLetter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The first `length` hex letters of an id the system gives, in small
// letters; zeros where it gives none (such names are never cleared).
QByteArray hexOf(const QByteArray& id, int length)
{
    QByteArray hex;
    for (const char c : id) {
        const char lower = (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
        if (isHex(lower))
            hex += lower;
        else if (c != '-')
            return QByteArray(length, '0');
        if (hex.size() == length)
            return hex;
    }
    return QByteArray(length, '0');
}

const QByteArray& thisMachine()
{
    static const QByteArray id = hexOf(QSysInfo::machineUniqueId(), kMachineLength);
    return id;
}

const QByteArray& thisStart()
{
    static const QByteArray id = hexOf(QSysInfo::bootUniqueId(), kStartLength);
    return id;
}

bool unknown(const QByteArray& id) { return id.count('0') == id.size(); }

QByteArray pendingName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name =
        kPendingPrefix + thisMachine() + '-' + thisStart() + '-' + QByteArray::number(qint64(::getpid())) + '-';
    for (int i = 0; i < kLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name + kPendingEnd;
}

// Whose a name says the file is, when it is one this program could have made.
struct PendingOwner {
    QByteArray machine;
    QByteArray start;
    qint64 process = 0;
};

bool ownerOf(const char* name, PendingOwner& owner)
{
    const QByteArray n(name);
    const qsizetype prefix = qsizetype(sizeof kPendingPrefix - 1);
    const qsizetype end = qsizetype(sizeof kPendingEnd - 1);
    if (!n.startsWith(kPendingPrefix) || !n.endsWith(kPendingEnd))
        return false;
    const QList<QByteArray> parts = n.mid(prefix, n.size() - prefix - end).split('-');
    if (parts.size() != 4 || parts[0].size() != kMachineLength || parts[1].size() != kStartLength ||
        parts[3].size() != kLetters || parts[2].isEmpty() || parts[2].size() > 10 || parts[2].startsWith('0'))
        return false;
    for (const QByteArray* hex : {&parts[0], &parts[1]})
        if (!std::all_of(hex->begin(), hex->end(), isHex))
            return false;
    if (!std::all_of(parts[2].begin(), parts[2].end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !std::all_of(parts[3].begin(), parts[3].end(), isLetter))
        return false;
    owner = {parts[0], parts[1], parts[2].toLongLong()};
    return owner.process > 0;
}

// True only for a name this program made on this computer for a process
// that is gone: one made before the computer last started, or whose process
// is no longer there. Another computer's, a living process's (this one's
// too) and any name of another shape are never taken for one.
bool writerGone(const char* name)
{
    PendingOwner owner;
    if (!ownerOf(name, owner) || unknown(thisMachine()) || owner.machine != thisMachine())
        return false;
    if (!unknown(thisStart()) && !unknown(owner.start) && owner.start != thisStart())
        return true;
    if (owner.process == qint64(::getpid()))
        return false;
    return ::kill(pid_t(owner.process), 0) != 0 && errno == ESRCH;
}

}  // namespace

namespace disk::detail {

// The file a write goes to first: named as above in the target's folder,
// made exclusively (never through a link), the target's permissions given
// to it when there is one. It holds an advisory lock on itself from the
// moment it is made until it has become the target or gone.
void makePending(PendingFile& pending, int folder, const QString& target, const struct stat* old)
{
    pending.folder = folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = pendingName();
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
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (!writerGone(entry->d_name))
            continue;
        // A writer holds its file's lock until the file has its target's
        // name: one that can't be locked is still being written, whatever
        // its name says.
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

}  // namespace disk
