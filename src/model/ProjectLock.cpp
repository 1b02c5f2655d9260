#include "model/ProjectLock.h"

#include "model/AppState.h"
#include "model/Disk.h"
#include "model/FilesSeen.h"
#include "model/Messages.h"
#include "model/ProjectFile.h"
#include "model/TaskFile.h"
#include "model/VbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace {

// The name of the lock file in a project's folder.
QString lockPath(const QString& projectFolder)
{
    return projectFolder + QStringLiteral("/.quillomat.lock");
}

// A lock file's few lines, read without waiting on what is no regular file;
// empty when it can't be read.
QByteArray lockFileContent(const QString& path)
{
    try {
        return ReadWholeFile(path, FileKind::Lock);
    } catch (const VbError&) {
        return QByteArray();
    }
}

// The name of the program a process runs, as its executable is called;
// empty when it can't be told.
QString programOf(qint64 pid)
{
    char buffer[4096];
    const QByteArray exe = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t n = ::readlink(exe.constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return QString();  // another user's process: see commandOf
    QString path = QFile::decodeName(QByteArray(buffer, n));
    if (path.endsWith(QLatin1String(" (deleted)")))  // a program replaced while it runs
        path.chop(10);
    return QFileInfo(path).fileName();
}

// The name the system gives a process (its first 15 letters), readable
// for every process; empty when there is none.
QString commandOf(qint64 pid)
{
    try {
        return QString::fromUtf8(ReadWholeFile(QStringLiteral("/proc/%1/comm").arg(pid), FileKind::Lock).trimmed());
    } catch (const VbError&) {
        return QString();
    }
}

QString& hostNameGiven()
{
    static QString name;
    return name;
}

QString hostName() { return hostNameGiven().isEmpty() ? QSysInfo::machineHostName() : hostNameGiven(); }

// What this copy writes into a lock file it makes, as every version of the
// program writes it: the process number, the program, the computer, the
// computer's id and the id of its start.
QByteArray ownContent()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray::number(pid) + '\n' + programOf(pid).toUtf8() + '\n' + hostName().toUtf8() + '\n' +
           QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// A lock file's lines, read as they were written; `valid` when it names a
// process at all.
struct LockOwner {
    bool valid = false;
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machineId;
    QByteArray bootId;
};

LockOwner ownerIn(const QByteArray& content)
{
    const QList<QByteArray> lines = content.split('\n');
    LockOwner owner;
    bool ok = false;
    owner.pid = lines.value(0).trimmed().toLongLong(&ok);
    owner.program = QString::fromUtf8(lines.value(1).trimmed());
    owner.valid = ok && owner.pid > 0 && !owner.program.isEmpty();
    owner.host = QString::fromUtf8(lines.value(2).trimmed());
    owner.machineId = lines.value(3).trimmed();
    owner.bootId = lines.value(4).trimmed();
    return owner;
}

// True when the lock was made on another computer. Where the lock and this
// computer both have a computer's id, the ids tell, whatever the names say:
// another computer may have this one's name (two sharing a data folder), and
// this one's name may have changed since. A lock without one (an older
// version's) is told by the name, and by the id of this computer's start.
bool otherComputer(const LockOwner& owner)
{
    if (!owner.valid)
        return false;
    const QByteArray thisComputer = QSysInfo::machineUniqueId();
    if (!owner.machineId.isEmpty() && !thisComputer.isEmpty())
        return owner.machineId != thisComputer;
    if (owner.host.isEmpty() || owner.host == hostName())
        return false;
    return owner.bootId.isEmpty() || owner.bootId != QSysInfo::bootUniqueId();
}

bool processAlive(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// True when the owner named is a copy of the program running on this
// computer now, other than this one.
bool livingCopy(const LockOwner& owner)
{
    if (owner.pid == QCoreApplication::applicationPid())
        return false;
    if (!owner.bootId.isEmpty() && owner.bootId != QSysInfo::bootUniqueId())
        return false;  // made before the computer last started
    if (!processAlive(owner.pid))
        return false;
    const QString running = programOf(owner.pid);
    if (!running.isEmpty())
        return running == owner.program;
    // A process whose program can't be read: its name as the system gives it.
    const QString command = commandOf(owner.pid);
    return command.isEmpty() || command == owner.program.left(15);
}

}  // namespace

void SetLockHostName(const QString& name) { hostNameGiven() = name; }

// ---- The lock ----

ProjectFolderLock::ProjectFolderLock() : mDataFolder(App().DataFolder) {}

ProjectFolderLock::~ProjectFolderLock() { Release(); }

void ProjectFolderLock::Release()
{
    // Only what the lock was given as it was made: the state (the data
    // folder) may be gone already.
    disk::ReleaseHeldFile(mPath, mFd, mStamp, mContent, mDataFolder);
    mFd = -1;
}

void ReleaseProjectLock()
{
    AppState& app = App();
    if (app.ProjectLock)
        app.ProjectLock->Release();
    app.ProjectLock.reset();
}

bool ProjectFolderLock::held() const
{
    if (mFd < 0 || mPath.isEmpty())
        return false;
    const disk::Stamp now = disk::LinkStampOf(mPath);
    return disk::EntryAt(mPath) == disk::Entry::File && now.inode == mStamp.inode && now.device == mStamp.device &&
           lockFileContent(mPath) == mContent;
}

void LockAttempt::taken(const QString& at, int fd, const QByteArray& content)
{
    std::shared_ptr<ProjectFolderLock> held(new ProjectFolderLock);
    held->mPath = at;
    held->mFd = fd;
    held->mStamp = disk::LinkStampOf(at);
    held->mContent = content;
    outcome = Taken;
    lock = std::move(held);
}

LockAttempt TakeProjectLock(const QString& projectFolder)
{
    LockAttempt attempt;
    attempt.path = lockPath(projectFolder);
    const QString& path = attempt.path;
    const QByteArray content = ownContent();
    // A lock found stale is taken over where it is; one that comes or goes
    // while it is looked at is looked at again, a few times.
    for (int tries = 0; tries < 3; ++tries) {
        const disk::Entry entry = disk::EntryAt(path);
        if (entry == disk::Entry::None) {
            int error = 0;
            const int fd = disk::CreateHeldFile(path, content, error);
            if (fd < 0) {
                if (error == EEXIST)
                    continue;  // another copy made it just now: looked at again
                attempt.outcome = LockAttempt::NoLock;
                return attempt;
            }
            attempt.taken(path, fd, content);
            return attempt;
        }
        if (entry != disk::Entry::File) {
            // A FIFO, a device, a folder, a link: never opened, read or removed.
            attempt.outcome = LockAttempt::Unusable;
            attempt.what = disk::EntryWords(path);
            return attempt;
        }
        const disk::Stamp found = disk::LinkStampOf(path);
        const QByteArray lines = lockFileContent(path);
        const LockOwner owner = ownerIn(lines);
        attempt.process = owner.pid;
        attempt.host = owner.host;
        const std::shared_ptr<ProjectFolderLock>& mine = App().ProjectLock;
        if (mine && mine->mFd >= 0 && mine->mPath != path && mine->mStamp.inode == found.inode &&
            mine->mStamp.device == found.device && lines == mine->mContent) {
            // The very file this copy made for the open project, its folder
            // renamed by hand meanwhile: the lock moves with it to this place.
            attempt.taken(path, mine->mFd, mine->mContent);
            mine->mFd = -1;
            return attempt;
        }
        // Taken over in one step, the lock on the file: of two copies that
        // find it stale together, one takes it and the other finds it held.
        QByteArray held;
        int error = 0;
        const int fd = disk::TakeHeldFile(path, held, error);
        if (fd < 0 && error == EWOULDBLOCK) {
            // An open lock on it: its copy is there, or another copy looking
            // at it just now, as this one does, at another computer's lock.
            attempt.outcome = otherComputer(owner) ? LockAttempt::OtherHost : LockAttempt::HeldByCopy;
            if (attempt.host.isEmpty())
                attempt.host = hostName();
            return attempt;
        }
        if (fd < 0 && error != ENOENT && error != EINVAL && error != ELOOP) {  // there, but it can't be read
            attempt.outcome = LockAttempt::CantTakeOver;
            attempt.what = QStringLiteral("can't be read (%1)").arg(systemErrorText(error));
            return attempt;
        }
        if (fd < 0)
            continue;  // gone, or no longer a file: looked at again
        const LockOwner holder = ownerIn(held);
        attempt.process = holder.pid;
        attempt.host = holder.host;
        if (otherComputer(holder)) {
            disk::CloseHeldFile(fd);
            attempt.outcome = LockAttempt::OtherHost;
            return attempt;
        }
        if (holder.valid && livingCopy(holder)) {
            disk::CloseHeldFile(fd);
            attempt.outcome = LockAttempt::HeldByCopy;
            return attempt;
        }
        // No living copy holds it: it is this copy's from here on, a new file
        // in its place (the old one may be read-only).
        const int replaced = disk::ReplaceHeldFile(fd, path, content, error);
        if (replaced < 0 && error == ESTALE)
            continue;  // another copy took it over first: looked at again
        if (replaced < 0) {
            attempt.outcome = LockAttempt::CantTakeOver;
            attempt.what = QStringLiteral("was left by a copy of the program that is gone, and can't be replaced (%1)")
                               .arg(systemErrorText(error));
            return attempt;
        }
        attempt.taken(path, replaced, content);
        return attempt;
    }
    attempt.outcome = LockAttempt::NoLock;
    return attempt;
}

LockAttempt LockProjectFolder(const QString& projectFolder)
{
    const std::shared_ptr<ProjectFolderLock>& held = App().ProjectLock;
    if (held && held->fileName() == lockPath(projectFolder) && held->held()) {
        LockAttempt attempt;
        attempt.outcome = LockAttempt::Taken;
        attempt.lock = held;
        attempt.path = held->fileName();
        return attempt;
    }
    return TakeProjectLock(projectFolder);
}

namespace {

// The computer another copy holds the lock on, for messages: "on the
// computer lab7"; one of this computer's name is told to be another.
QString onComputer(const LockAttempt& attempt)
{
    if (attempt.host != hostName())
        return QStringLiteral("on the computer %1").arg(attempt.host);
    return QStringLiteral("on another computer also named %1").arg(attempt.host);
}

}  // namespace

QString ReadOnlyMessage(const LockAttempt& attempt, const QString& projectName)
{
    const QString readOnly = QStringLiteral("It is opened read-only: changes to it can't be saved here.");
    switch (attempt.outcome) {
    case LockAttempt::HeldByCopy:
        return QStringLiteral("The project %1 is open in another copy of the program (process %2 on %3). ")
                   .arg(projectName)
                   .arg(attempt.process)
                   .arg(attempt.host) +
               readOnly;
    case LockAttempt::OtherHost:
        return QStringLiteral("The project %1 is locked by a copy of the program %2 (process %3): "
                              "its folder may be shared with that computer. %4 If no copy of the program there has "
                              "it open, remove the lock file %5 and open the project again.")
            .arg(projectName, onComputer(attempt))
            .arg(attempt.process)
            .arg(readOnly, attempt.path);
    case LockAttempt::CantTakeOver:
        return QStringLiteral("The project %1 can't be locked: its lock file %2 %3. %4 Remove %2 and open the project "
                              "again.")
            .arg(projectName, attempt.path, attempt.what, readOnly);
    case LockAttempt::Unusable:
        return QStringLiteral("The lock file %1 of the project %2 is %3, not a regular file: the project can't be "
                              "locked. %4 Remove %1 and open the project again.")
            .arg(attempt.path, projectName, attempt.what, readOnly);
    default: return QString();
    }
}

QString ReadOnlyReason(const LockAttempt& attempt)
{
    switch (attempt.outcome) {
    case LockAttempt::OtherHost:
        return QStringLiteral("a copy of the program %1 holds its lock (%2)").arg(onComputer(attempt), attempt.path);
    case LockAttempt::CantTakeOver: return QStringLiteral("its lock file %1 %2").arg(attempt.path, attempt.what);
    case LockAttempt::Unusable:
        return QStringLiteral("its lock file %1 is %2, not a regular file").arg(attempt.path, attempt.what);
    default: return QString();
    }
}

// The lock is gone when its file was removed or replaced (by hand or by a
// tool); another copy may then have opened the project as its own and saved
// it. The lock is taken again only when it is free and the project's files on
// disk are still those this copy last read or wrote. (A folder that takes no
// lock file lets the save go on as it lets it.)
bool HoldLockForSave(const QString& projectFolder)
{
    AppState& app = App();
    const std::shared_ptr<ProjectFolderLock> held = app.ProjectLock;
    if (held && held->fileName() == lockPath(projectFolder) && held->held())
        return true;
    LockAttempt attempt = TakeProjectLock(projectFolder);
    const QString project = app.RcxSetup().ProjectName;
    switch (attempt.outcome) {
    case LockAttempt::HeldByCopy:
        ShowMessage(QStringLiteral("The project %1 is not saved: its lock here went away (the lock file was removed "
                                   "or replaced), and another copy of the program holds it now (process %2 on %3). "
                                   "Saving would replace that copy's work.")
                        .arg(project)
                        .arg(attempt.process)
                        .arg(attempt.host),
                    MsgStyle::Exclamation);
        return false;
    case LockAttempt::OtherHost:
        ShowMessage(QStringLiteral("The project %1 is not saved: its lock here went away, and a copy of the program "
                                   "%2 holds it now (the folder may be shared with it). Saving would "
                                   "replace that copy's work.")
                        .arg(project, onComputer(attempt)),
                    MsgStyle::Exclamation);
        return false;
    case LockAttempt::Unusable:
        ShowMessage(QStringLiteral("The project %1 is not saved: its lock file %2 is %3, not a regular file, so the "
                                   "project can't be locked. Remove %2 and save again.")
                        .arg(project, attempt.path, attempt.what),
                    MsgStyle::Exclamation);
        return false;
    case LockAttempt::CantTakeOver:
        ShowMessage(QStringLiteral("The project %1 is not saved: its lock here went away, and the lock file %2 now "
                                   "there %3. Remove %2 and save again.")
                        .arg(project, attempt.path, attempt.what),
                    MsgStyle::Exclamation);
        return false;
    case LockAttempt::Taken:
    case LockAttempt::NoLock: break;
    }
    const QString changed = FirstFileChangedOnDisk();
    if (!changed.isEmpty()) {
        // The lock just taken goes again (it is this copy's own).
        ShowMessage(QStringLiteral("The project %1 is not saved: its lock here went away (the lock file was "
                                   "removed), and its file %2 has changed on disk since it was opened or saved here, "
                                   "maybe by another copy of the program. Saving would replace that change; open "
                                   "the project again to go on from what is on disk.")
                        .arg(project, changed),
                    MsgStyle::Exclamation);
        return false;
    }
    if (attempt.lock)
        app.ProjectLock = std::move(attempt.lock);
    return true;
}
