#pragma once
// The program's one way to the disk. Every file it reads, writes, replaces,
// creates, locks or removes, and every folder it makes, goes through here, and
// one policy holds for every path:
//
// - A file is a regular file or nothing. A file is opened without waiting (a
//   FIFO opened for reading waits for a writer) and not through a link at
//   its own name, and what was opened is looked at through its handle: a
//   FIFO, a socket, a device, a link where a file is written, or a folder in
//   a file's place is refused naming it ("Not a regular file: Drive.tas"),
//   never read.
// - A path written below the data folder (App().DataFolder) stays inside it:
//   a link on the way that leads out of it, or to nothing, is refused ("Leads
//   outside the data folder (to /x/Drive.tas): Drive.tas"). Links that stay
//   inside are read through; nothing is ever written, replaced or removed
//   through a link at the file's own name. A write goes through its folder's
//   handle, opened part by part from the data folder's without following a
//   link (one that stays inside is followed, as its handle shows): a folder
//   swapped for a link while a save runs sends nothing out.
// - A file is read up to the largest size of its kind, never further.
// - A file is replaced whole: its new bytes go to a file of its own, made
//   exclusively in the same folder and locked while it is written, synced,
//   then moved over the target, so that every name the file system holds can
//   be saved again. Its name says whose it is: this computer's id and its
//   start's, the writing process and a mark (".qm-<ids>-<process>-<six
//   letters>.qmtmp"). A file that was not there is never moved over one that
//   appeared meanwhile, on a folder that takes no hard links or exclusive
//   renames (FAT through FUSE) too. Such a file left by a write that was
//   killed goes when its folder is next opened or saved (RemoveLeftovers).
// - The look at a file and its replacement are one step for every copy of
//   the program: each holds the folder's advisory lock for it. A folder that
//   another program holds is waited for at most about 5 seconds, then
//   refused as busy, naming it.
//
// The settings file, which lies outside the data folder, is read and written
// here too (ReadUserFile, ReplaceFileIf), never opened by path elsewhere;
// what paints a picture or a PDF renders it into memory and hands the bytes
// to CreateFile or ReplaceFile.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

// The kinds of file the program reads whole. Each kind has a largest size, far
// above any real file of its kind; a file over it is refused before a byte of
// it is read.
enum class FileKind { Project, Task, Sub, Firmware, DatalogList, Lock, Settings };

// The largest size, in bytes, that a file of the kind is read at.
qint64 LargestFile(FileKind kind);

// Reads a file whole. Only a regular file is read: a FIFO, a socket or a
// device is refused without waiting on it, as is a file larger than its kind
// allows and, below the data folder, one that a link leads out of it.
// Failure 76 when its folder does not exist, 53 when it does not exist, 75
// when it can't be read (a folder too) and, with a description saying why,
// when it is no regular file, too large or outside.
QByteArray ReadWholeFile(const QString& path, FileKind kind);

// Refuses a file or folder below the data folder that a link leads out of it
// (or to nothing): failure 75, its description saying where the link leads;
// nothing at the path is no failure. Links that stay inside are kept.
void CheckInDataFolder(const QString& path);

namespace disk {

// What is at a path, looked at without following a link at its end.
enum class Entry { None, File, Folder, Link, Other };
Entry EntryAt(const QString& path);
// The words for what is there, for messages: "a FIFO", "a folder", "a link" ...
QString EntryWords(const QString& path);

// Where a file is on disk and when it last changed, from one look at it,
// not following a link at its end; size -1 when there is nothing.
struct Stamp {
    qint64 size = -1;
    qint64 modified = 0;  // nanoseconds
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const Stamp&) const = default;
};
Stamp LinkStampOf(const QString& path);

// Refuses, before anything of it is opened, what a write may not replace:
// failure 76 when its folder is not there (naming the folder and the
// system's reason: "Path not found: Robot.dir (No such file or directory)"),
// 75 when the target is a folder, a link, a FIFO, a socket or a device, or
// lies outside the data folder (each naming it).
void CheckWriteTarget(const QString& path);

// Writes the bytes as the file's whole content, as the policy above says:
// failure 75 when the file beside it can't be made, 57 when a write or the
// move fails (the target then keeps its old content); a failure names the
// file and the system's reason. False, with nothing written, when the
// target holds exactly these bytes already.
bool ReplaceFile(const QString& path, const QByteArray& bytes);
// What a file held when this copy read or wrote it: its size (-1 for no
// file) and its bytes themselves (shared with what was read or written, so
// keeping them costs nothing, and comparing them is exact). A change is told
// by the bytes, never by times or places on the disk, which a file merely
// touched changes and a change within a second at the same size may keep. A
// file too large to be one of the program's holds its size alone, and is
// the same as no file this copy read or wrote.
struct Content {
    qint64 size = -1;
    QByteArray bytes;
    bool operator==(const Content&) const = default;
};
Content ContentOf(const QByteArray& bytes);

// ReplaceFile for a file this copy has seen: the file at its name is looked
// at in the same step as it is replaced (no other copy of the program
// replaces a file of that folder meanwhile) and replaced only when it holds
// what `expected` says, or nothing; `found` then says what it holds. Same:
// it holds the bytes already, nothing written; Changed: it holds something
// else, nothing written.
enum class Replaced { Written, Same, Changed };
Replaced ReplaceFileIf(const QString& path, const QByteArray& bytes, const Content& expected, Content& found);

// The same for a file that must be new: failure 58 ("File already exists")
// naming it when anything is at its name by the time it is moved there.
void CreateFile(const QString& path, const QByteArray& bytes);

// Reads a file of the user's that lies outside the data folder (the
// settings), opened once, without waiting and not through a link at its own
// name; what was opened is looked at through its handle. A link is read
// through where it leads to a regular file the user owns; `writeTo` then
// names that file, for the writes that keep the link (else the path itself).
// Nothing there is no refusal (nothing read). Otherwise `refusal` says why,
// naming the file ("Not a regular file (a FIFO): Quillomat.conf").
QByteArray ReadUserFile(const QString& path, FileKind kind, QString& refusal, QString& writeTo);

// While one lives (the opening or the save of a project: many files in a
// few folders), each folder is looked at once for where it lies and whether
// it can be written, and CheckWriteTarget looks at each file once; a write
// (ReplaceFile, CreateFile) still looks at its file as it writes it.
class FolderChecks {
public:
    FolderChecks();
    ~FolderChecks();
    FolderChecks(const FolderChecks&) = delete;
    FolderChecks& operator=(const FolderChecks&) = delete;

    QHash<QString, QString> outside;  // a folder: why it lies outside the data folder, or ""
    QSet<QString> writable;           // folders found to be folders, inside and writable
    QSet<QString> targets;            // files CheckWriteTarget let through (a write looks again)
    QHash<QString, int> handles;      // folders opened for writes, each once: every write goes through its handle

private:
    FolderChecks* mOuter;
};

// Removes the files a write left in the folder that no living copy of the
// program is writing: a write holds its file until it has become its
// target, and one killed part way leaves it behind. Only a name this program
// makes, of this computer, whose process is gone (or ran before the computer
// last started) is removed: never another computer's, a living copy's, a
// user's file of a like name, nor one of the older names (".qm-" and six
// letters), which can't tell whose they are. The number removed.
int RemoveLeftovers(const QString& folder);

// Makes a folder and any folders missing above it; failure 76 naming the
// first that can't be made (a file in its place too) and the system's reason.
void MakeFolders(const QString& path);
// Makes a folder where nothing is: failure 75 naming it when anything is
// there by then (another copy made it), 76 when it can't be made.
void MakeNewFolder(const QString& path);
// Removes a regular file (never through a link), and only when it is still
// the one the stamp was taken of where one is given; true when it went.
bool RemoveFile(const QString& path, const Stamp* only = nullptr);
// Removes a folder that is empty (not a link to one); true when it went.
bool RemoveEmptyFolder(const QString& path);
// Copies a regular file to a new file of that name; false when either can't.
bool CopyFile(const QString& from, const QString& to);

// A file of its own that a copy of the program holds while it runs: made
// whole and locked (an exclusive advisory lock) under another name, then
// given its own only while nothing is at it (a link neither), and held open.
// The open descriptor, or -1 with the system's error number in `error`
// (EEXIST: something is at its name).
int CreateHeldFile(const QString& path, const QByteArray& bytes, int& error);
// Takes a held file that no open descriptor holds any more (its holder has
// gone) in one step, its lock: the open descriptor (for reading: a file left
// read-only is taken too), locked, with what the file holds in `content`; -1
// with EWOULDBLOCK in `error` while another holds it, or another error number
// when it can't be opened (nothing there, no regular file, no permission).
// ReplaceHeldFile then makes it the taker's: a new file of these bytes,
// locked, replaces it, only while the file at the path is still the one
// taken. The new one's open descriptor; -1 with ESTALE in `error` when the
// file there is no longer the one taken (another copy replaced it first), or
// the system's error number when it can't be replaced. The descriptor taken
// is closed either way.
int TakeHeldFile(const QString& path, QByteArray& content, int& error);
int ReplaceHeldFile(int fd, const QString& path, const QByteArray& bytes, int& error);
void CloseHeldFile(int fd);
// Lets go of such a file: removes it when the file at its name is still the
// one made (the stamp taken as it was made) holding the bytes written, and,
// when it was made below the data folder given (the one of its making), its
// folder still lies inside that; then closes the descriptor. It reads
// nothing of the program's state, so it may run while that state is being
// torn down; true when the file went.
bool ReleaseHeldFile(const QString& path, int fd, const Stamp& made, const QByteArray& bytes,
                     const QString& dataFolder);

}  // namespace disk

// The system's error number of a failure, for tests: while one is set, every
// replace or create (disk::ReplaceFile, disk::CreateFile,
// disk::ReplaceHeldFile) asks it first with the target's path; an answer
// other than 0 is taken as the error of a write that failed (ENOSPC ...), so
// the target keeps its old content. Whatever it throws leaves the write
// there, as the program stopping would. An empty function ends it.
using CommitFault = std::function<int(const QString& path)>;
void SetCommitFault(CommitFault fault);

// For tests, a folder that takes neither hard links nor exclusive renames
// (FAT through FUSE): while not 0, every hard link and every rename that must
// not replace that the door makes fails with this error number (EPERM,
// EINVAL, ENOSYS, EOPNOTSUPP). 0 ends it.
void SetLinksRefused(int error);

// For tests: while one is set, a wait for a lock another holds (a folder
// another program holds, the settings' turn) calls it for each step of the
// wait (its length in milliseconds) in place of sleeping; the steps add up to
// the longest wait. An empty function ends it.
using FolderWait = std::function<void(int ms)>;
void SetFolderWait(FolderWait wait);


// A write past the process's file-size limit (ulimit -f) ends the program on
// the spot unless SIGXFSZ is ignored; ignored, the write fails and is
// reported as any other. The program ignores it as it starts.
void IgnoreFileSizeSignal();

// ---- The settings file's turns, and a private copy of its text ----
// (model/DiskSettings.cpp)

namespace disk {

// An exclusive advisory lock on the file `lockPath` (a small file of its own
// beside the settings, made empty with mode 0600 where nothing is, and kept),
// held while the object lives: copies of the program that save the settings
// take turns at the file. Nothing at the name is followed or read: what is
// there that is no regular file (a FIFO, a link, a folder) is left alone, and
// held() is false. A copy waits for its turn up to `patienceMs`; held() is
// false too when the turn did not come by then.
class TurnLock {
public:
    TurnLock(const QString& lockPath, int patienceMs);
    ~TurnLock();
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;
    bool held() const { return mFd >= 0; }

private:
    int mFd = -1;
};

// A folder of this process's own (mode 0700: no one else can reach it) in the
// user's run-time folder, or the temporary place where there is none, that
// holds one file (mode 0600) with the bytes given, for a reader or writer
// that takes a file's name; the folder goes, with whatever is in it, as the
// object goes. Failure 75 naming the place and the system's reason when it
// can't be made.
class PrivateCopy {
public:
    explicit PrivateCopy(const QByteArray& bytes);
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
    const QString& path() const { return mPath; }
    // What the file holds now, up to the largest settings file and a byte
    // more; failure 75 when it can't be read.
    QByteArray bytes() const;

private:
    QString mFolder;
    QString mPath;
};

}  // namespace disk
