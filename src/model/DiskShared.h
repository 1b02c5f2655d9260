#pragma once
// What the door's own files (model/Disk*.cpp) share: the pieces of a path, the
// data folder's bounds, the folder handles writes go through, and the new
// file a write goes to first. Nothing outside the door includes it; the rest
// of the program goes through model/Disk.h.
#include "model/Disk.h"

#include <QFile>
#include <QString>

#include <unistd.h>

struct stat;

namespace disk::detail {

inline constexpr int DeviceIoError = 57;
inline constexpr int FileAlreadyExists = 58;
inline constexpr qint64 kMegabyte = 1024 * 1024;

inline QByteArray nameOf(const QString& path) { return QFile::encodeName(path); }

inline QString lastPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

inline QString folderOf(const QString& path)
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

// ---- Inside the data folder (Disk.cpp) ----

// The data folder without a "/" at its end; empty when there is none.
QString dataRoot();
QString realPathOf(const QString& path);
bool liesIn(const QString& realPath, const QString& realRoot);
// Why a path written below the data folder does not lie inside it; empty
// when it does (or is not written below it).
QString outsideReason(const QString& path);
// What the innermost disk::FolderChecks alive has found of folders.
disk::FolderChecks*& folderChecks();
QString folderOutsideReason(const QString& folder);
QString fileOutsideReason(const QString& path, bool link);

// CheckWriteTarget's looks; `permission` also asks whether the file itself
// may be written.
void checkTarget(const QString& path, bool permission);

// Where an open handle lies, as the system tells it.
QString handlePath(int fd);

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

// ---- Held files and folders (DiskHeld.cpp) ----

// Takes the exclusive advisory lock of an open file or folder, waiting while
// another holds it, in steps of `stepMs` up to `patienceMs`: the time waited
// is the sum of the steps (no clock is read), and a test's FolderWait, where
// one is set, takes each step's place. NoLock: the file system takes no lock
// there (nothing to wait for).
enum class LockTaken { Held, NoLock, TimedOut };
LockTaken lockWithin(int fd, int patienceMs, int stepMs);

// Holds the advisory lock of a folder's handle while it lives: the look at a
// file and its replacement are one step for every copy of the program. While
// another program holds the folder it is waited for, at most about 5 seconds;
// then failure 75 says the folder (its path given) is busy.
struct FolderHold {
    int fd;
    FolderHold(int folder, const QString& path);
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;
};

// ---- Reading (DiskRead.cpp) ----

QString tooLargeText(FileKind kind);
int readAllFrom(int fd, qint64 size, qint64 largest, QByteArray& data);

// ---- Writing (DiskWrite.cpp) ----

int writeAll(int fd, const QByteArray& bytes);
// What the commit fault set for tests (SetCommitFault) says of a write to
// the path: 0, or the error it plays.
int commitFaultAt(const QString& path);

// ---- New files (DiskPending.cpp) ----

// The file a write goes to first (makePending: named for whose it is, made
// exclusively, locked); it goes as this does unless its name is cleared (it
// has become the target).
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
void makePending(PendingFile& pending, int folder, const QString& target, const struct stat* old);

// ---- Moving to a name (DiskWrite.cpp) ----

// A folder that takes neither hard links nor renames that refuse to replace
// (FAT through FUSE) fails them with one of these.
bool cannotLinkHere(int error);
// Gives a file of the folder a second name, or renames it only while nothing
// has the new name: 0, or the system's error number (EEXIST: something has).
int linkName(int folder, const QByteArray& from, const QByteArray& to);
int renameExclusive(int folder, const QByteArray& from, const QByteArray& to);
// Where neither can be had: renames the file only while nothing has the new
// name, looked at just before. Only under the folder's hold (FolderHold),
// which every copy of the program takes for its moves.
int renameIfFree(int folder, const QByteArray& from, const QByteArray& to);

}  // namespace disk::detail
