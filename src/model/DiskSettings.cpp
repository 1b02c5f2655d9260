// The settings file's turns and the private copy of its text (model/Disk.h).
#include "model/Disk.h"
#include "model/DiskShared.h"

#include "model/VbError.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The steps, in milliseconds, in which a copy waits for another's turn at
// the settings to end: a turn lasts a read and a write of a small file.
constexpr int kTurnStepMs = 2;

// Where private copies go: the user's own run-time folder (in memory, and
// no one else's) where there is one, else the temporary place.
QString privatePlace()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    struct stat st {};
    if (!runtime.isEmpty() && ::stat(disk::detail::nameOf(runtime).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && ::access(disk::detail::nameOf(runtime).constData(), W_OK) == 0)
        return runtime;
    return QDir::tempPath();
}

}  // namespace

namespace disk {

TurnLock::TurnLock(const QString& lockPath, int patienceMs)
{
    // What is there is looked at before it is opened, and what was opened
    // again through its handle: without waiting (O_NONBLOCK) and never
    // through a link at the name.
    struct stat st {};
    if (::lstat(disk::detail::nameOf(lockPath).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return;
    const int fd = ::open(disk::detail::nameOf(lockPath).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    if (detail::lockWithin(fd, patienceMs, kTurnStepMs) == detail::LockTaken::Held) {
        mFd = fd;
        return;
    }
    ::close(fd);
}

TurnLock::~TurnLock()
{
    if (mFd >= 0)
        ::close(mFd);  // the lock goes with the descriptor
}

PrivateCopy::PrivateCopy(const QByteArray& bytes)
{
    // The process's number and a count in the name too: QSettings keeps what
    // it read of a file by its path, so no path is ever used twice.
    static std::atomic<int> made{0};
    const QString place = privatePlace();
    QByteArray folder = disk::detail::nameOf(place + QStringLiteral("/quillomat-settings-%1-%2-XXXXXX")
                                           .arg(QString::number(::getpid()), QString::number(++made)));
    // mkdtemp makes the folder with mode 0700, at a name no one had.
    if (!::mkdtemp(folder.data()))
        raiseFileError(Err::PathFileAccess, place, systemErrorText(errno));
    mFolder = QFile::decodeName(folder);
    mPath = mFolder + QStringLiteral("/settings.ini");
    const int fd = ::open(disk::detail::nameOf(mPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int code = fd < 0 ? errno : 0;
    for (qsizetype done = 0; code == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            code = n < 0 ? errno : EIO;
        else
            done += n;
    }
    if (fd >= 0)
        ::close(fd);
    if (code != 0) {
        QDir(mFolder).removeRecursively();
        raiseFileError(Err::PathFileAccess, place, systemErrorText(code));
    }
}

PrivateCopy::~PrivateCopy()
{
    QDir(mFolder).removeRecursively();
}

QByteArray PrivateCopy::bytes() const
{
    QFile file(mPath);
    if (!file.open(QIODevice::ReadOnly))
        raiseFileError(Err::PathFileAccess, mFolder, file.errorString());
    return file.read(LargestFile(FileKind::Settings) + 1);
}

}  // namespace disk
