// Saving the open project: its folder, its task and sub files, its project
// file (model/ProjectFile.h).
#include "model/ProjectFile.h"

#include "model/AppState.h"
#include "model/BusyPointer.h"
#include "model/FilesSeen.h"
#include "model/Messages.h"
#include "model/Notifier.h"
#include "model/ProjectLock.h"
#include "model/ProjectRecords.h"
#include "model/Records.h"
#include "model/TaskFile.h"
#include "model/VbError.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>

namespace {

// Makes a project's folder (and the data folder's Projects folder), inside
// the data folder; a failure names the folder and the system's reason. The
// folder is made only where nothing is: of two copies that make a project of
// the same name at once, one makes it and the other is refused.
void makeProjectFolder(const QString& folder)
{
    disk::MakeFolders(ProjectsFolderPath());
    CheckProjectPathInside(ProjectsFolderPath());  // Projects may lead elsewhere through a link
    disk::MakeNewFolder(folder);
}

// Every file a save writes, looked at before the first is written: what is
// at each must be a regular file or nothing, inside the data folder (a sub's
// file in a Subs folder still to be made is new). Whether another copy has
// changed one is looked at as each is replaced.
void checkTargets()
{
    AppState& app = App();
    for (const auto& e : app.TaskList())
        disk::CheckWriteTarget(TaskFilePath(e.item->Name));
    if (disk::EntryAt(SubFolderPath()) == disk::Entry::None)
        return;
    for (const auto& e : app.SubList())
        disk::CheckWriteTarget(SubFilePath(e.item->Name));
}

// What a save that kept files another copy changed tells: which files were
// kept, that the rest of the project was saved, and, where the save was made
// for the project to close, that nothing closed.
void tellKept(const QStringList& kept, bool projectSaved, SaveFor purpose)
{
    const QString project = App().RcxSetup().ProjectName;
    QString text = kept.size() == 1
                       ? QStringLiteral("The file %1 was kept as it is on disk: the changes made to it here are "
                                        "not saved.")
                             .arg(kept[0])
                       : QStringLiteral("These files were kept as they are on disk: %1. The changes made to them "
                                        "here are not saved.")
                             .arg(kept.join(QStringLiteral(", ")));
    text += projectSaved ? QStringLiteral(" The rest of the project %1 is saved.").arg(project)
                         : QStringLiteral(" The rest of the project %1 is saved, but not its project file: it "
                                          "still lists the modules it listed.")
                               .arg(project);
    if (purpose == SaveFor::Closing)
        text += kept.size() == 1 ? QStringLiteral(" Nothing was closed, because that file was not saved.")
                                 : QStringLiteral(" Nothing was closed, because those files were not saved.");
    ShowMessage(text, MsgStyle::Exclamation);
}

// One save of the open project, step by step. Each step gives False when
// the save ends there, after its message.
class ProjectSave {
public:
    ProjectSave() : app(App()), firstSave(app.ProjectAction == 2), busy(*app.Notifier) {}

    // A new project's folder is made, and from then on the project counts as
    // an existing one; so is the folder of a project opened from it that has
    // gone. A project opened from its folder saves only while this copy holds
    // its lock (HoldLockForSave).
    bool folder()
    {
        try {
            path = ProjectFilePath();  // a name that can't be a file's fails here
            const QString folder = ProjectFolderPath();
            const disk::Entry entry = disk::EntryAt(folder);
            if (firstSave) {
                if (entry != disk::Entry::None)
                    raiseFileError(Err::PathFileAccess, QFileInfo(folder).fileName(), systemErrorText(EEXIST));
            } else if (entry == disk::Entry::None) {
                folderGone = systemErrorText(ENOENT);
            } else if (entry != disk::Entry::Folder && entry != disk::Entry::Link) {
                // A file (or a FIFO ...) where the project's folder was: nothing of it is written.
                raiseFileError(Err::PathNotFound, QFileInfo(folder).fileName(), systemErrorText(ENOTDIR));
            } else {
                CheckProjectPathInside(folder);
                if (!HoldLockForSave(folder))
                    return false;
            }
            if (firstSave || !folderGone.isEmpty()) {
                // The data folder's Projects folder is made with the first
                // project; the project's own only where nothing is, and
                // locked before anything is written into it.
                makeProjectFolder(folder);
                madeFolder = folder;
                // Every file of the folder is written anew, the subs as this copy changed them.
                ForgetFilesIn(folder);
                LockAttempt locking = LockProjectFolder(folder);
                if (locking.readOnly())
                    raiseError(Err::PathFileAccess, ReadOnlyMessage(locking, app.RcxSetup().ProjectName));
                app.ProjectLock = std::move(locking.lock);
                app.ProjectAction = 1;
            } else {
                // What a save killed part way left beside the files goes.
                disk::RemoveLeftovers(folder);
                disk::RemoveLeftovers(SubFolderPath());
            }
            return true;
        } catch (const VbError& e) {
            return fail(e);
        }
    }

    // The project file's records, kept until the modules are written; every
    // file the save writes is looked at here, before any is written.
    bool projectRecords()
    {
        try {
            file.open(path);
            checkTargets();
            WriteProjectRecords(file);
            return true;
        } catch (const VbError& e) {
            return fail(e);
        }
    }

    // The file of each module of the list that this copy changed is written
    // (SaveTaskFile, SaveSubFile: model/FilesSeen.h); one another copy
    // changed meanwhile, or made where a new module's file was to go, is
    // kept where the user says so, and the save goes on with the rest.
    template <class List, class Save, class PathOf>
    bool changedModules(const List& list, Save save, PathOf pathOf)
    {
        const auto modules = list.entries();
        for (const auto& e : modules) {
            const SaveEnd end = save(*e.item);
            if (end == SaveEnd::Failed) {
                forgetNewFolder();
                return false;
            }
            if (end == SaveEnd::Kept)
                kept.append(pathOf(e.item->Name));
        }
        return true;
    }

    // The project file goes last, only once every module's file is written:
    // a save that fails or stops anywhere leaves a project file whose
    // modules' files are all there. The project then no longer counts as
    // changed, unless its project file was kept.
    bool projectFile()
    {
        try {
            busy.Restore();
            if (SaveProjectFileText(path, file.takeRecords()) == SaveEnd::Kept) {
                kept.append(path);
                projectSaved = false;
            }
            app.SetSetupDirty(projectSaved ? False : True);
            return true;
        } catch (const VbError& e) {
            // The modules' files are written, but the project on disk is not
            // the one in hand: it still asks to be saved.
            app.SetSetupDirty(True);
            return fail(e);
        }
    }

    // What the save kept, or a folder made again, is told; True when all was
    // written.
    bool end(SaveFor purpose)
    {
        busy.Restore();
        if (!kept.isEmpty()) {
            tellKept(kept, projectSaved, purpose);
            return false;
        }
        if (!folderGone.isEmpty())
            ShowMessage(QStringLiteral("The folder of the project %1 was not there (%2): %3. The whole project has "
                                       "been saved into it again.")
                            .arg(app.RcxSetup().ProjectName, folderGone, madeFolder),
                        MsgStyle::Information);
        return true;
    }

private:
    // A project whose save failed is not left behind as a folder without a
    // project file where this save made the folder: the task files this save
    // put there go again, and the project and those tasks count as changed
    // once more. A new project is then new again.
    void forgetNewFolder()
    {
        file.close();
        if (madeFolder.isEmpty())
            return;
        // The lock file lies in the folder too.
        app.ProjectLock.reset();
        for (const auto& e : app.TaskList()) {
            try {
                const QString task = TaskFilePath(e.item->Name);
                if (disk::RemoveFile(task))
                    e.item->Dirty = True;
                ForgetFile(task);
            } catch (const VbError&) {  // a name that can't be a file's: no file was written for it
            }
        }
        if (disk::RemoveEmptyFolder(madeFolder)) {  // the project is not on disk at all
            if (firstSave)
                app.ProjectAction = 2;
            app.SetSetupDirty(True);
        }
    }

    bool fail(const VbError& e)
    {
        forgetNewFolder();
        busy.Restore();
        ShowMessage(e.description(), MsgStyle::Exclamation);
        return false;
    }

    AppState& app;
    const bool firstSave;
    BusyPointer busy;
    const disk::FolderChecks folders;  // its files lie in two folders, each opened once
    RecordWriter file;
    QString path;         // the project file
    QString madeFolder;   // the project's folder, made by this save
    QString folderGone;   // why the folder of a project opened from it was not there
    QStringList kept;     // the files kept as another copy left them
    bool projectSaved = true;
};

}  // namespace

bool RefuseReadOnlySave()
{
    AppState& app = App();
    if (!app.ProjectReadOnly)
        return false;
    if (app.ProjectReadOnlyWhy.isEmpty())
        ShowMessage(QStringLiteral("The project %1 is open in another copy of the program: it was opened read-only "
                                   "and can't be saved here.")
                        .arg(app.RcxSetup().ProjectName),
                    MsgStyle::Exclamation);
    else
        ShowMessage(QStringLiteral("The project %1 was opened read-only and can't be saved here: %2.")
                        .arg(app.RcxSetup().ProjectName, app.ProjectReadOnlyWhy),
                    MsgStyle::Exclamation);
    return true;
}

// The project file is what makes a set of task and sub files the project: it
// is written last, and only once every module's file is, so that a save that
// fails or stops anywhere leaves a project file whose modules' files are all
// there (each file is replaced whole or not at all). Until then the project
// file before lists its modules: the file of a module taken out of the
// project stays, as none is ever deleted. Of the files, only those this copy
// changed are written (model/FilesSeen.h).
//
// Nothing is written outside the data folder, nor over anything but a regular
// file (RecordWriter, the door). When the folder of a project opened from it
// has gone, the whole project is written into it again as a first save
// writes it.
bool SaveProject(SaveFor purpose)
{
    if (RefuseReadOnlySave())
        return false;
    // The hourglass while the save works.
    ProjectSave save;
    const AppState& app = App();
    // A new project's folder.
    if (!save.folder())
        return false;
    // The project file's records.
    if (!save.projectRecords())
        return false;
    // Every task, then every sub, written where this copy changed it.
    if (!save.changedModules(app.TaskList(), SaveTaskFile, TaskFilePath) ||
        !save.changedModules(app.SubList(), SaveSubFile, SubFilePath))
        return false;
    // The project file, and the project no longer changed.
    if (!save.projectFile())
        return false;
    return save.end(purpose);
}
