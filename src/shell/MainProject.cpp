// The project's life in the main window: the start that opens it, opening
// another, saving, and the query before the program ends.
#include "shell/MainWindow.h"

#include "link/PortScan.h"
#include "model/AppState.h"
#include "model/Config.h"
#include "model/Messages.h"
#include "model/ModuleManagement.h"
#include "model/Notifier.h"
#include "model/ProjectFile.h"
#include "shell/About.h"
#include "shell/BusyOperation.h"
#include "shell/Help.h"
#include "shell/ScreenPlacement.h"
#include "shell/StatusStrip.h"
#include "shell/joy/frmJoy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <cstdlib>

// ---------------------------------------------------------------- start

bool mdiMain::MDIForm_Load()
{
    GetInitParams();
    mStatus->setBrick(BrickDescription(App()));
    mCurButton = PaletteButton(QStringLiteral("CURSOR"));
    std::srand(1);
    // On a small screen the window shrinks to fit it, its frame and title bar included.
    CentreOnScreen(this, screen());
    // No key of either toolbar can act before a project is open: they show
    // disabled until then, while an open is asked for and while it fails.
    EnableEveryKey(false);
    // The main window shows with its first child window, as an MDI parent does,
    // so that the child is laid out in the area's real size.
    show();
    // A project that can't be opened (its message names the file) sends the
    // user back to the open/new dialog; only cancelling it ends the start.
    // Behind the dialog the window shows no project: not the name of one
    // that is not there (a new one cancelled at its first task), nor its explorer.
    while (!OpenProject()) {
        UndoProjectChoice(ProjectChoiceBefore{});
        // A dialog closed but by its OK button cancels.
        const OpenChoice choice = App().Shell->ShowOpenDialog(OpenOffer::NewOrExisting, OpenObject::Project);
        if (choice.canceled) {
            hide();
            return false;
        }
        TakeProjectChoice(choice);
    }
    EnableEveryKey(true);
    SetToolbarsForType();
    PaletteWidth = PaletteHolderWidth();
    PaletteMargin = Integer(PaletteWidth - PaletteBarWidth());
    App().StopRun = True;
    return true;
}

void mdiMain::GetInitParams()
{
    Config& config = *App().Config;
    try {
        config.Reload(Setting::AdvancedMode);
        config.Reload(Setting::ComPort);
        config.Reload(Setting::FirmwarePath);
        config.Reload(Setting::FirmwareName);
    } catch (const VbError& e) {
        ShowMessage(e.description(), MsgStyle::Critical);
    }
}

// ---------------------------------------------------------------- project

bool mdiMain::OpenProject()
{
    // The windows show as the project is read: what the user does meanwhile is dropped.
    const BusyOperation opening;
    // The open tells the caption, the toolbars and the motor tips through the notifier.
    return Ops.OpenProject ? Ops.OpenProject() : false;
}

void mdiMain::CloseProjectWindows()
{
    UnloadJoyWindow();
    for (ICommandWindow* w : DeskTopWindows())
        w->Close();
}

bool mdiMain::SaveProject(SaveFor purpose)
{
    return Ops.SaveProject ? Ops.SaveProject(purpose) : false;
}

void mdiMain::KeyOpen()
{
    AppState& a = App();
    if (IsDirty(0)) {
        const int answer =
            a.Presenter->MsgBox(QStringLiteral("Save project"), MsgStyle::YesNoCancel | MsgStyle::Question);
        if (answer == MsgResult::Cancel)
            return;
        if (answer == MsgResult::Yes && !SaveProject(SaveFor::Closing))
            return;
    }
    const OpenChoice choice = a.Shell->ShowOpenDialog(OpenOffer::NewOrExisting, OpenObject::Project);
    if (choice.canceled)
        return;
    Q_EMIT a.Notifier->StatusCleared();
    // What the choice changes of the open project comes back when the project
    // chosen is not opened (an existing one that can't be read, a new one whose
    // first task is cancelled): the open project and its windows then stay.
    // The project's windows close inside the open, once the new project has been read.
    const ProjectChoiceBefore before = TakeProjectChoice(choice);
    if (!OpenProject())
        UndoProjectChoice(before);
}

// ---------------------------------------------------------------- closing

namespace {

// "Save project" where there are changes: false when the user cancelled or the save failed.
bool offerToSave(mdiMain& main)
{
    if (!IsDirty(0))
        return true;
    const int answer =
        App().Presenter->MsgBox(QStringLiteral("Save project"), MsgStyle::YesNoCancel | MsgStyle::Question);
    if (answer == MsgResult::Cancel)
        return false;
    return answer != MsgResult::Yes || main.SaveProject(SaveFor::Closing);
}

}  // namespace

void mdiMain::MDIForm_QueryUnload(bool& cancel)
{
    if (!offerToSave(*this)) {
        cancel = true;
        return;
    }
    UnloadWindows();
}

bool mdiMain::AnswerLogOut(const std::function<bool()>& mayAsk)
{
    if (mClosing || !IsDirty(0) || !mayAsk())
        return true;
    return offerToSave(*this);
}

void mdiMain::UnloadWindows()
{
    AppState& a = App();
    CloseHelp();
    hide();
    delete mByBy.data();
    mByBy = new frmByBy;
    mByBy->show();
    a.Shell->ShowPending();
    // The joystick window and the datalog windows go now.
    Q_EMIT a.Notifier->ProgramEnding();
    // The farewell picture goes last, after the main window's own windows.
}

void mdiMain::closeEvent(QCloseEvent* event)
{
    if (mClosing) {
        event->accept();
        return;
    }
    bool cancel = false;
    MDIForm_QueryUnload(cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    FinishClosing();
    event->accept();
    QCoreApplication::quit();
}

void mdiMain::FinishClosing()
{
    mClosing = true;
    mMdi->closeAllSubWindows();
    delete mByBy.data();
}

void mdiMain::EndWithoutQuestions()
{
    if (mClosing)
        return;
    EndRunNow();
    UnloadWindows();
    FinishClosing();
    close();
}

void UnloadAtProgramEnd(QWidget* window)
{
    QObject::connect(App().Notifier.get(), &Notifier::ProgramEnding, window, [window] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            delete sub;
        else
            delete window;
    });
}
