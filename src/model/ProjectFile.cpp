#include "model/ProjectFile.h"
#include "model/ProjectLock.h"
#include "model/ProjectRecords.h"

#include "model/AppState.h"
#include "model/FilesSeen.h"
#include "model/Notifier.h"
#include "model/BusyPointer.h"
#include "model/Messages.h"
#include "model/ModuleManagement.h"
#include "model/NamedValues.h"
#include "model/Records.h"
#include "model/TaskFile.h"
#include "model/VbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <array>
#include <utility>
#include <vector>

#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// A project to read or make: no modules or named values, the ports as the
// open project's with no motor or sensor type. The type and the slot stay
// those of the open project until the file gives its own.
ProjectContent freshContent(const AppState& app)
{
    ProjectContent p;
    const clsRcx& rcx = app.RcxSetup();
    for (int port = 0; port <= 2; ++port) {
        p.Motors[size_t(port)] = std::make_shared<clsMotor>(rcx.PortMotor(port));
        p.Motors[size_t(port)]->setMotorType(0);
        p.Sensors[size_t(port)] = std::make_shared<clsSensor>(rcx.PortSensor(port));
        p.Sensors[size_t(port)]->setSensorType(0);
    }
    p.ProjectType = app.ProjectType();
    p.ProgramNumber = rcx.ProgramNumber;
    return p;
}

// The open project as it stands, to be put back.
ProjectContent contentOf(const AppState& app)
{
    ProjectContent p;
    p.TaskList = app.TaskList();
    p.SubList = app.SubList();
    p.ObjectList = app.ObjectList();
    p.VariableDefs = app.VariableDefs();
    const clsRcx& rcx = app.RcxSetup();
    for (int port = 0; port <= 2; ++port) {
        p.Motors[size_t(port)] = std::make_shared<clsMotor>(rcx.PortMotor(port));
        p.Sensors[size_t(port)] = std::make_shared<clsSensor>(rcx.PortSensor(port));
    }
    p.ProjectType = app.ProjectType();
    p.ProgramNumber = rcx.ProgramNumber;
    return p;
}

// Whether the windows were shown the project chosen (a new one, while its
// first task is asked for): undoing the choice then tells them its name and
// type again.
bool gChoiceShown = false;

// The project before takes its place again, with the listing it kept (told
// as a run's, which opens no window).
void putBack(AppState& app, ProjectContent before, const QString& listing)
{
    app.ReplaceProject(std::move(before));
    if (!listing.isEmpty())
        app.KeepListing(listing, CompileFor::Run);
}

// Everything of the project that a save writes into: its folder, the project
// and task files in it (those of tasks still to be added too) and the Subs
// folder. The sub files are looked at as they are read. The folder is looked
// at once, part by part; of its entries, read in one pass, only those that
// are links are followed (a plain entry of a folder inside lies inside).
// What a save killed part way left in it (model/Disk.h, RemoveLeftovers)
// goes.
void checkProjectInDataFolder()
{
    const QString folder = ProjectFolderPath();
    bool leftovers = false;
    CheckProjectPathInside(folder);
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        struct Closer {
            DIR* dir;
            ~Closer() { ::closedir(dir); }
        } closer{dir};
        while (const dirent* entry = ::readdir(dir)) {
            const qsizetype length = qsizetype(std::strlen(entry->d_name));
            leftovers = leftovers || std::strncmp(entry->d_name, ".qm-", 4) == 0;
            const bool ours = (length > 4 && std::strcmp(entry->d_name + length - 4, ".qmd") == 0) ||
                              (length > 4 && std::strcmp(entry->d_name + length - 4, ".tas") == 0);
            if (!ours || (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN))
                continue;
            CheckProjectPathInside(folder + QLatin1Char('/') + QFile::decodeName(entry->d_name));
        }
    }
    if (leftovers)
        disk::RemoveLeftovers(folder);
    CheckProjectPathInside(SubFolderPath());
}

// Reads the project file and every task and sub file of the project named in
// the set-up into the content, touching neither the open project nor any
// window; gives the last named value read, and what each file held in
// `seen`. A failure goes to the caller with a description that names the
// file it came from.
ObjectPtr readProject(ProjectContent& project, FilesSeen& seen)
{
    const QString path = ProjectFilePath();  // a name that can't be a file's tells so itself
    const disk::FolderChecks folders;  // its files lie in two folders
    checkProjectInDataFolder();
    RecordReader file;
    ObjectPtr last;
    try {
        file.open(path, FileKind::Project);
        last = ReadProjectRecords(file, project);
        NoteFileRead(seen, path, file.content());
        file.close();
    } catch (const VbError& e) {
        raiseError(e.number(), FileFailure(e, QFileInfo(path).fileName()));
    }

    for (const auto& e : project.TaskList)
        ReadTaskFile(*e.item, seen);
    ReadSubFiles(project.SubList, seen);
    return last;
}

// Closes the windows of the open project before another takes its place. A
// window that fails to close keeps that project open, for the window still
// shows it: the failure is shown and the result is False. (The caller's
// BusyPointer puts the default pointer back after the message, as it goes.)
bool closeWindowsBefore()
{
    try {
        App().Shell->CloseProjectWindows();
        return true;
    } catch (const VbError& e) {
        ShowMessage(e.description(), MsgStyle::Exclamation);
        return false;
    }
}

// What the program kept of the download before another project is open.
void forgetTheProjectBefore(AppState& app) { app.FinishedModuleCount = 0; }

// Opens the project whose files are there: it is read aside first, so that a
// project any of whose files is broken is refused with a message naming the
// file, and the project open before stays as it was, its windows too. The
// pointer is busy while it reads and shows the project; a message of a
// failure shows before it goes back to the default (as `busy` goes), the
// message that the project is open elsewhere after.
bool openExistingProject(BusyPointer& busy)
{
    AppState& app = App();
    ProjectContent read = freshContent(app);
    ObjectPtr lastRead;
    // What the files read held, for the saves to come.
    FilesSeen seen;
    try {
        lastRead = readProject(read, seen);
    } catch (const VbError& e) {
        ShowMessage(e.description(), MsgStyle::Exclamation);
        return false;
    }
    // What a save killed part way left beside the subs goes (beside the
    // project's own files it went as they were looked at).
    disk::RemoveLeftovers(SubFolderPath());
    // The project read takes its folder's lock from here on; the project
    // before keeps its own while it may still stay the open one.
    LockAttempt locking = LockProjectFolder(ProjectFolderPath());
    // The windows of the project before close while it is still the open one.
    if (!closeWindowsBefore())
        return false;
    app.ProjectLock = std::move(locking.lock);
    app.ProjectReadOnly = locking.readOnly() ? True : False;
    app.ProjectReadOnlyWhy = ReadOnlyReason(locking);
    app.ProjectFilesSeen = std::move(seen);
    app.CurrentObject = std::move(lastRead);

    try {
        forgetTheProjectBefore(app);
        app.ReplaceProject(std::move(read));
        // The project file's text as this copy makes it of the project read.
        NoteFileMade(app.ProjectFilesSeen, ProjectFilePath(), ProjectFileText());
        for (const auto& e : app.TaskList()) {
            if (e.item->mNumber == 1) {
                OpenCommandWindow(ModuleKind::Task, e.item.get(), QString(), QString());
                break;
            }
        }
    } catch (const VbError& e) {
        // The project read is the open one now, whatever window failed to show it.
        ShowMessage(e.description(), MsgStyle::Exclamation);
    }
    // The default pointer is back before the read-only message shows.
    busy.Restore();
    if (app.ProjectReadOnly)
        ShowMessage(ReadOnlyMessage(locking, app.RcxSetup().ProjectName), MsgStyle::Exclamation);
    return true;
}

// Makes a new project with its first task. The task is asked for while the
// project before is still the open one: cancelling it leaves that project as
// it was, windows and all. Once the task is named and the windows before have
// closed, the new project is the open one, with its built-in named values,
// whatever window fails to show it.
bool openNewProject()
{
    AppState& app = App();
    // Its folder is made in Projects, its subs go into Subs. The pointer is
    // busy while they are looked at; a failure's message shows before it goes.
    {
        BusyPointer looking(*app.Notifier);
        try {
            CheckProjectPathInside(ProjectsFolderPath());
            CheckProjectPathInside(SubFolderPath());
        } catch (const VbError& e) {
            ShowMessage(e.description(), MsgStyle::Exclamation);
            return false;
        }
    }
    // The main window shows the new project, its caption and its explorer,
    // before the first task is asked for; a cancelled question puts the
    // project before back as it was (the caller gives it its name again).
    ProjectContent before = contentOf(app);
    const QString listingBefore = app.LastListing();
    {
        ProjectContent shown = freshContent(app);
        BuildBuiltInObjects(shown.ObjectList, shown.ProjectType);
        app.ReplaceProject(std::move(shown));
        gChoiceShown = true;
    }
    // The open/new dialog asks for the first task with the default pointer
    // (it puts the default back itself as it shows); the pointer is busy
    // again once it is answered, until the set-up window shows.
    const OpenChoice firstTask = AskForTask(OpenOffer::NewOnly);
    if (firstTask.canceled) {
        putBack(app, std::move(before), listingBefore);
        return false;
    }
    BusyPointer busy(*app.Notifier);
    if (!closeWindowsBefore()) {
        putBack(app, std::move(before), listingBefore);
        return false;
    }
    gChoiceShown = false;
    // The project before is no longer open here; the new one is locked as its
    // folder is made.
    app.ProjectLock.reset();
    app.ProjectReadOnly = False;
    app.ProjectReadOnlyWhy.clear();
    app.ProjectFilesSeen.clear();
    ProjectContent made = freshContent(app);
    BuildBuiltInObjects(made.ObjectList, made.ProjectType);
    try {
        forgetTheProjectBefore(app);
        app.ReplaceProject(std::move(made));
        if (AddAskedTask(firstTask)) {
            OpenCommandWindow(ModuleKind::Task, app.CurrentTask.get(), QString(), QString());
            app.CurrentTask.reset();
        }
        // The set-up window, modal, shows with the default pointer.
        busy.Restore();
        Q_EMIT app.Notifier->SetupRequested();
    } catch (const VbError& e) {
        ShowMessage(e.description(), MsgStyle::Exclamation);
    }
    return true;
}

}  // namespace

// A file or folder that a link leads out of the data folder, refused with a
// description that names it.
void CheckProjectPathInside(const QString& path)
{
    try {
        CheckInDataFolder(path);
    } catch (const VbError& e) {
        raiseError(e.number(), FileFailure(e, QFileInfo(path).fileName()));
    }
}

// ---- Opening ----

ProjectChoiceBefore TakeProjectChoice(const OpenChoice& choice)
{
    AppState& app = App();
    const clsRcx& rcx = app.RcxSetup();
    const ProjectChoiceBefore before{rcx.ProjectName, app.ProjectAction, app.ProjectType(), rcx.Dirty};
    gChoiceShown = false;
    if (choice.projectAction != 0)
        app.ProjectAction = choice.projectAction;
    // A new project is changed from the start, and of the type chosen for it.
    const bool made = choice.projectAction == 2;
    app.TakeOpenChoice(choice.name, made ? choice.projectType : app.ProjectType(), made ? True : rcx.Dirty);
    return before;
}

void UndoProjectChoice(const ProjectChoiceBefore& before)
{
    AppState& app = App();
    app.ProjectAction = before.action;
    const bool shown = std::exchange(gChoiceShown, false);
    const bool renamed = shown && app.RcxSetup().ProjectName != before.name;
    const bool retyped = shown && app.ProjectType() != before.type;
    app.TakeOpenChoice(before.name, before.type, before.dirty);
    // A new project is shown while its first task is asked for: the windows
    // show the name and type of the project before again.
    if (renamed)
        Q_EMIT app.Notifier->ProjectRenamed(before.name);
    if (retyped)
        Q_EMIT app.Notifier->ProjectTypeChanged(before.type);
}

bool OpenProject()
{
    AppState& app = App();
    if (app.ProjectAction == 2)
        return openNewProject();
    BusyPointer busy(*app.Notifier);
    return openExistingProject(busy);
}
