#pragma once
// The lock a copy of the program holds in the open project's folder, and the
// check a save makes that it still holds it.
#include "model/AppState.h"
#include "model/TaskFile.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

struct LockAttempt;

// The lock file a copy of the program holds in the open project's folder
// (".quillomat.lock": the process number, the program, the computer, the
// computer's and its start's ids, a line each). It is made exclusively
// through the door (model/Disk.h) and held open with an advisory lock on it
// while the copy has the project open. The copy remembers which file it made,
// so that it can tell when that file has been removed or replaced, and it
// removes only a lock file that is its own, never through a link.
class ProjectFolderLock {
public:
    ~ProjectFolderLock();
    ProjectFolderLock(const ProjectFolderLock&) = delete;
    ProjectFolderLock& operator=(const ProjectFolderLock&) = delete;

    const QString& fileName() const { return mPath; }
    // True while the lock file at its place is the one this copy made.
    bool held() const;
    // Lets go of the lock: its file is removed when it is still the one this
    // copy made (never one another copy made meanwhile, never through a
    // link), and it is closed. It reads nothing but the lock's own file, so
    // the destructor, which does the same for a lock not yet released, may
    // run at any point of the program's end.
    void Release();

private:
    friend LockAttempt TakeProjectLock(const QString& projectFolder);
    friend struct LockAttempt;
    ProjectFolderLock();

    QString mDataFolder;  // the data folder as the lock was made
    QString mPath;
    int mFd = -1;
    disk::Stamp mStamp;   // the file as it was made
    QByteArray mContent;  // what it wrote into the file
};

// What taking the lock of a project's folder came to.
struct LockAttempt {
    enum Outcome {
        Taken,      // `lock` holds it
        NoLock,     // the folder takes no lock file (read-only, gone): the saves go on as the folder lets them
        HeldByCopy,  // a living copy of the program on this computer holds it (`process`, `host`)
        OtherHost,  // a copy on another computer (`host`) made it: the folder may be shared
        Unusable,   // what is at the lock's place is no regular file (`what`: "a FIFO")
        CantTakeOver,  // it can't be read, or no living copy holds it but it can't be replaced (`what`: why)
    };
    Outcome outcome = NoLock;
    std::shared_ptr<ProjectFolderLock> lock;
    QString path;     // the lock file
    qint64 process = 0;
    QString host;
    QString what;

    // The project can't be saved here while it has this lock.
    bool readOnly() const
    {
        return outcome == HeldByCopy || outcome == OtherHost || outcome == Unusable || outcome == CantTakeOver;
    }
    // Taken: the lock file at `at`, held open as `fd`, holding `content`.
    void taken(const QString& at, int fd, const QByteArray& content);
};

// Takes the lock of a project's folder. A lock that no living copy on this
// computer holds (its copy is gone; an empty file, left by a crash between
// making and writing it; a file of garbage; one this copy left itself, in a
// folder renamed by hand) is taken over, whatever its mode, by a new file in
// its place: of copies that take it over at once, one does. So is a lock
// file of this copy's own held at another place. Only a lock that a living
// copy of the program on this computer holds counts as held by another copy;
// a lock of another computer's id is that computer's, whatever its name.
LockAttempt TakeProjectLock(const QString& projectFolder);

// The lock of a project's folder for this copy of the program: the one it
// holds already, or a new one.
LockAttempt LockProjectFolder(const QString& projectFolder);

// The open project's lock goes (its file removed when it is this copy's
// own) and the state no longer holds it: the first step of the program's
// end and of ResetApp, before anything else is destroyed.
void ReleaseProjectLock();

// The message shown when a project opens read-only for its lock, naming the
// holder or the lock file and saying what to do; and the short reason a
// refused save gives ("a copy of the program on the computer lab7 holds its
// lock"), empty when another copy on this computer holds it.
QString ReadOnlyMessage(const LockAttempt& attempt, const QString& projectName);
QString ReadOnlyReason(const LockAttempt& attempt);

// Before a save of a project opened from its folder: True when this copy
// still holds the project's lock, or has taken it again; False after a
// message saying why the project is not saved.
bool HoldLockForSave(const QString& projectFolder);

// The computer's name that the locks are made and judged with, for tests
// that play a change of it; empty: the system's.
void SetLockHostName(const QString& name);
