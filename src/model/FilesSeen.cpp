#include "model/FilesSeen.h"

#include "model/AppState.h"
#include "model/Disk.h"
#include "model/VbError.h"

#include <QFileInfo>

namespace {

// What the file holds on disk now; size -1 when it can't be read.
disk::Content contentOnDisk(const QString& path)
{
    try {
        return disk::ContentOf(ReadWholeFile(path, FileKind::Task));
    } catch (const VbError&) {
        return {};
    }
}

void noteWritten(const QString& path, const QByteArray& text)
{
    FileSeen& file = OpenProjectFiles()[path];
    file.disk = disk::ContentOf(text);
    file.made = text;
}

// True when the text made now is neither what the file held as this copy
// read or wrote it nor what this copy made of it then. The text made at
// reading is remade once, when a save first needs it.
bool changedHere(FileSeen& file, const QByteArray& text, const TextMadeAtRead& madeAtRead)
{
    if (text == file.disk.bytes)
        return false;
    if (!file.made && madeAtRead) {
        try {
            file.made = madeAtRead(file.disk.bytes, file.number);
        } catch (const VbError&) {  // what was read no longer reads: the text here is the one to keep
        }
    }
    return !file.made || text != *file.made;
}

// Replaces the file while it holds what `expected` says (nothing: a file to
// be made new); where it holds something else, the user is asked.
SaveEnd replaceAsSeen(const QString& path, const QByteArray& text, disk::Content expected)
{
    AppState& app = App();
    for (;;) {
        disk::Content found;
        switch (disk::ReplaceFileIf(path, text, expected, found)) {
        case disk::Replaced::Written: noteWritten(path, text); return SaveEnd::Written;
        case disk::Replaced::Same: noteWritten(path, text); return SaveEnd::Unchanged;
        case disk::Replaced::Changed: break;
        }
        const int answer = app.Presenter->MsgBox(
            QStringLiteral("The file %1 has changed on disk since it was opened or saved here, maybe by another copy "
                           "of the program.\r\nReplace it with the version here? No keeps the file on disk as it is.")
                .arg(path),
            MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2);
        if (answer != MsgResult::Yes)
            return SaveEnd::Kept;
        // Replaced only while it is what the user was asked about: a change
        // made while the question was up is asked about again.
        expected = found;
    }
}

}  // namespace

void NoteFileRead(FilesSeen& seen, const QString& path, const disk::Content& content, Integer number)
{
    FileSeen& file = seen[path];
    file.disk = content;
    file.made.reset();
    file.number = number;
}

void NoteFileMade(FilesSeen& seen, const QString& path, const QByteArray& made)
{
    seen[path].made = made;
}

FilesSeen& OpenProjectFiles() { return App().ProjectFilesSeen; }

namespace {

SaveEnd saveSeen(const QString& path, const QByteArray& text, const TextMadeAtRead& madeAtRead, bool madeNewOnly)
{
    FilesSeen& seen = OpenProjectFiles();
    const auto it = seen.find(path);
    if (it == seen.end()) {
        if (!madeNewOnly) {
            if (!disk::ReplaceFile(path, text))
                return SaveEnd::Unchanged;
            noteWritten(path, text);
            return SaveEnd::Written;
        }
        // A file this copy makes new goes only where nothing is: one that
        // came there since its name was chosen (another copy's module of the
        // same name) is asked about as a file changed on disk.
        try {
            disk::CreateFile(path, text);
            noteWritten(path, text);
            return SaveEnd::Written;
        } catch (const VbError& e) {
            if (e.number() != Err::FileAlreadyExists)
                throw;
        }
        return replaceAsSeen(path, text, disk::Content{});
    }
    // Not changed here: neither written nor asked about, whatever another
    // copy has made of it since (a file that is gone is made again).
    if (!changedHere(it.value(), text, madeAtRead) && disk::EntryAt(path) == disk::Entry::File)
        return SaveEnd::Unchanged;
    return replaceAsSeen(path, text, it.value().disk);
}

}  // namespace

SaveEnd SaveModuleFile(const QString& path, const QByteArray& text, const TextMadeAtRead& madeAtRead)
{
    return saveSeen(path, text, madeAtRead, true);
}

SaveEnd SaveProjectFileText(const QString& path, const QByteArray& text) { return saveSeen(path, text, {}, false); }

QString FirstFileChangedOnDisk()
{
    const FilesSeen& seen = OpenProjectFiles();
    for (auto it = seen.begin(); it != seen.end(); ++it)
        if (contentOnDisk(it.key()) != it.value().disk)
            return QFileInfo(it.key()).fileName();
    return QString();
}

void ForgetFilesIn(const QString& folder)
{
    const QString inside = folder + QLatin1Char('/');
    OpenProjectFiles().removeIf([&](const auto& file) { return file.key().startsWith(inside); });
}

void ForgetFile(const QString& path) { OpenProjectFiles().remove(path); }
