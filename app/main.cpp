// The start of the program: the process-wide objects and services, the
// open/new dialog for a project, then the main window and the event loop.
#include "compiler/ProjectCompile.h"
#include "datalog/frmDatalog.h"
#include "desktop/DeskTopFactory.h"
#include "link/IniSettingsStore.h"
#include "link/PortSelector.h"
#include "link/SdlJoystick.h"
#include "model/AppState.h"
#include "model/DataFolder.h"
#include "model/InitParam.h"
#include "model/NamedValues.h"
#include "model/ProjectFile.h"
#include "model/ProjectLock.h"
#include "model/Records.h"
#include "model/Twips.h"
#include "shell/BusyOperation.h"
#include "shell/DisplayCheck.h"
#include "shell/EndSignals.h"
#include "shell/EventGuard.h"
#include "shell/KeyTracker.h"
#include "shell/joy/frmJoy.h"
#include "shell/MainWindow.h"
#include "shell/MessagePresenter.h"
#include "shell/ModalRunner.h"
#include "shell/OpenDialog.h"
#include "shell/ShellRequests.h"
#include "views/ViewWindows.h"
#include "setup/core/SetupService.h"
#include "setup/frmMain.h"
#include "StartupProbe.h"

#include <QApplication>
#include <QSessionManager>
#include <QThread>

#include <memory>

namespace {

// Set when an end signal came: the program ends as soon as its event loop may.
bool gEndAsked = false;

// Everything that lives while the program runs, its windows and the services
// they reach, made in order and destroyed in the reverse order as it
// returns. The project's lock is released as the event loop ends, before
// any of them goes.
int runProgram(GuardedApplication& app)
{
    AppState& a = App();
    // The help beside the program, or in the share folder it was installed with.
    a.ProgramFolder = ChooseProgramFolder(QCoreApplication::applicationDirPath(), QStringLiteral(QM_INSTALLED_FILES));
    a.DataFolder = ChooseDataFolder();
    CopyProjectsOnFirstStart(a.ProgramFolder, a.DataFolder);

    ShellPresenter presenter;
    // A settings file that can't be used is said so through the presenter, once.
    IniSettingsStore settings(IniSettingsStore::defaultPath(),
                              [&presenter](const QString& refusal) { presenter.MsgBox(refusal, MsgStyle::Exclamation); });
    SdlJoystick joystick;
    // The keys of every window, and the joystick behind them.
    KeyTracker keys(&joystick);
    keys.Install();
    ShellRequests shell;
    PortSelector control(a);
    ControlEventHandler controlEvents(a);
    a.Presenter = &presenter;
    a.Settings = &settings;
    a.Joystick = &keys;
    shell.Install();
    control.setEventSink(&controlEvents);
    // Modules go down to the virtual brick at a quarter of the tower's pace, so
    // that the status strip and the progress bar can be followed.
    control.virtualDevice().setPace([](int ms) { QThread::msleep(ms); });
    // An end signal during an operation stops it in the middle of a tower's
    // wait for a slow or silent brick, not after the wait.
    control.setTowerTiming({{}, {}, [&a](pollfd* device, int ms) {
        return WaitUnlessEndSignal(device, ms, [&a] {
            if (!OperationRunning())
                return false;
            a.OperationStopping = True;
            return true;
        });
    }});
    a.Ports = &control;

    // The preferences are read as the object is made.
    a.InitParams = std::make_unique<clsInitParam>(*a.Config, presenter);
    // 15 twips a logical pixel, whatever the screen; Qt scales for high-DPI screens.
    SetPixelTwips(15, 15);
    FillNameTables();

    const OpenChoice choice = ShowOpenDialog(OpenOffer::NewOrExisting, OpenObject::Project);
    if (choice.canceled || gEndAsked)
        return 0;
    TakeProjectChoice(choice);
    PollState().PollInterval = 300;
    QCoreApplication::processEvents();

    mdiMain mainWindow;
    shell.setMainWindow(&mainWindow);
    // The windows outside the shell answer the main window's keys and the notifier.
    ConnectViewWindows(mainWindow);
    ConnectSetupWindows(mainWindow);
    ConnectDatalogWindows(mainWindow);
    // Editor windows come from the desktop.
    mainWindow.setDeskTopFactory([&mainWindow] { return CreateDeskTopWindow(mainWindow.MdiArea()); });
    // A log-out asks first, as closing the main window does; a Cancel there
    // cancels the log-out where the session allows it.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainWindow, [&mainWindow](QSessionManager& session) {
        if (!mainWindow.AnswerLogOut([&session] { return session.allowsInteraction(); }))
            session.cancel();
        session.release();
    });

    int code = 0;
    if (mainWindow.MDIForm_Load() && !gEndAsked)
        code = app.exec();
    // Closed by Exit, this has been done; after a signal it is done here,
    // once the work the signal found going on has come back to the loop.
    mainWindow.EndWithoutQuestions();
    ReleaseProjectLock();
    shell.setMainWindow(nullptr);
    a.Ports = nullptr;
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    // A save past the file-size limit fails and is reported instead of ending the program.
    IgnoreFileSizeSignal();
    // Without a display to show its windows on, the program says so and ends
    // with status 1.
    display_check::BeforeWindowSystem();
    // Every event handler runs inside the one guard.
    GuardedApplication app(argc, argv);
    display_check::AfterWindowSystem();
    // QUILLOMAT_STARTUP_PROBE: report how long the first window took, and end there.
    startup_probe::InstallIfAsked(app);
    QApplication::setApplicationName(QStringLiteral("Quillomat"));
    QApplication::setQuitOnLastWindowClosed(false);
    // SIGTERM, SIGINT and SIGHUP end the program as Exit does, without a
    // question: the operation going on stops (nothing more goes to the
    // brick), every event loop running (a modal box's too, answered as by
    // Esc) ends, and the program's end follows in runProgram.
    EndOnSignals(&app, [](int) {
        gEndAsked = true;
        StopOperation();
        QCoreApplication::exit(0);
    });

    const int code = runProgram(app);
    // The windows and services are gone: the state goes, in its own order.
    EndApp();
    return code;
}
