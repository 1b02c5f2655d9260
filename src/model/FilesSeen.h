#pragma once
// What the saves know of the open project's files: for each project, task
// and sub file, what it held when this copy last read or wrote it, and the
// text this copy made of it then. A save tells from these which files this
// copy changed, writes only those, and asks before it replaces one that
// another copy changed on disk meanwhile.
//
// A file counts as changed here when the text this copy makes of it now is
// neither what the file held as read nor the text this copy made of it when
// it read it (or last wrote it). A module's text holds what another copy or
// another editor may write otherwise (its number in the project that wrote
// it, LF line ends, no final line end, "01" for 1, blanks after commas): a
// file so written, which this copy reads the same, is left exactly as it is
// on disk, whatever another copy does to it meanwhile. The disk's bytes say
// only whether another copy changed the file since this copy looked.
#include "model/Disk.h"
#include "model/Variant.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// How the save of one file of the project ended: written; left as it was
// (it holds those bytes, or this copy did not change it); kept as it is on
// disk, changed by another copy (or made there by one, for a file this copy
// makes new), where the user said so when asked; failed (after a message).
enum class SaveEnd { Written, Unchanged, Kept, Failed };

// One file as this copy last read or wrote it.
struct FileSeen {
    disk::Content disk;  // what the file held
    // The text this copy made of it then, once known: a file written holds
    // it; for a module read it is made only when a save needs it, from what
    // the file held and the number the module was read under.
    std::optional<QByteArray> made;
    Integer number = 0;
};
using FilesSeen = QHash<QString, FileSeen>;

// A file read: what it held; a module's file with the number the module was
// read under (its text carries it).
void NoteFileRead(FilesSeen& seen, const QString& path, const disk::Content& content, Integer number = 0);
// The text this copy made of a file it has just read (the project file's,
// made from the project as it was read).
void NoteFileMade(FilesSeen& seen, const QString& path, const QByteArray& made);
// The open project's files, App().ProjectFilesSeen, for the reads and saves
// of one module.
FilesSeen& OpenProjectFiles();

// Remakes the text this copy made of a module's file as it read it: what the
// file held, read the way a module is read under its number, and written
// again. A failure goes to the caller.
using TextMadeAtRead = std::function<QByteArray(const QByteArray& held, Integer number)>;

// Saves one file of the open project as this copy has it (`text`, what it
// makes of it now). A file this copy did not change (see above) is neither
// written nor asked about, unless it is gone (it is made again). Otherwise
// the file on disk is looked at in the same step as it is replaced: where it
// no longer holds what this copy read or wrote (another copy's save), the
// user is asked, with the file named, whether to replace it (the question's
// default keeps it). A failure goes to the caller.
//
// A module's file this copy has never seen (a module it added) is made only
// where nothing is: where something came there since the module's name was
// chosen (another copy's module of that name), it is asked about the same
// way. The project file, which only the copy holding the project's lock
// writes, replaces what is there.
SaveEnd SaveModuleFile(const QString& path, const QByteArray& text, const TextMadeAtRead& madeAtRead);
SaveEnd SaveProjectFileText(const QString& path, const QByteArray& text);

// The name of the first of the open project's files that no longer holds
// what this copy last read or wrote; empty when none.
QString FirstFileChangedOnDisk();

// The open project's files in a folder (and below it) are forgotten: they are
// all written anew, as new files, by the next save.
void ForgetFilesIn(const QString& folder);
void ForgetFile(const QString& path);
