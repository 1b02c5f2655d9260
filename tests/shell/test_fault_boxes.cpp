// One fault, one box: every kind of fault of a compile and of a download, as
// the DOWNLOAD key meets it, shows exactly one message box. The compile and
// the link answer with the fault or hand it to the window side (the shell),
// which shows it; the boxes are real ones, answered by a timer as a user
// would answer them.
#include "compiler/CompilerFixture.h"
#include "shell/ShellFixture.h"

#include "compiler/ProjectCompile.h"
#include "model/ModuleManagement.h"
#include "model/NamedValues.h"
#include "shell/MessagePresenter.h"
#include "support/BoxAnswerer.h"
#include "support/ProjectSetup.h"

#include <functional>

namespace {

class FaultBoxesTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        App().Presenter = &boxes;
        App().ModalRunner = nullptr;  // the boxes show for real
        App().Ports = &pb;
        pb.setEventSink(&events);
        FillNameTables();
        BuildRcxObjects();
        App().InitParams->setConfirmDownload(0);
        App().SetRcxInit(True);  // the tower has answered
        connectMotor(0, 7, 1, 0);  // the set-up leaves it off: its On is the task's
        addObject("Count", 0, 0, 4);
    }
    void TearDown() override
    {
        App().Ports = nullptr;
        ShellFixture::TearDown();
    }

    ShellPresenter boxes;
    RecordingControl pb;
    ControlEventHandler events{App()};
};

struct FaultCase {
    const char* name;
    std::function<void(RecordingControl&)> arrange;  // the project and the brick
    QMessageBox::StandardButton button;             // the answer to the box
    QString text;
};

TEST_F(FaultBoxesTest, EachFaultOfACompileOrADownloadShowsOneBox)
{
    const auto mainWith = [](std::vector<Cmd> commands) {
        return [commands](RecordingControl&) { Cmd::place(*addTask("Main", 1)->Commands(), 0, commands); };
    };
    const auto brickFails = [mainWith](const char* operation, int error) {
        return [=](RecordingControl& control) {
            mainWith({Cmd("M_ON").motors("0")})(control);
            control.failOperation(QString::fromLatin1(operation), error, 1);
        };
    };
    const FaultCase cases[] = {
        // The compile.
        {"a command the check refuses", mainWith({Cmd("M_ON")}), QMessageBox::Ok,
         " -> ERROR: No motor list !"},
        {"a wait whose unit is a text", mainWith({Cmd("G_WAIT").p1(2, 5).time("Fortnight")}), QMessageBox::Ok,
         " -> ERROR: Invalid value"},
        {"a loop count of text", mainWith({Cmd("L_LOOP").p1(2, "abc")}), QMessageBox::Ok, " -> ERROR: Invalid value"},
        {"a translation that fails", mainWith({Cmd("L_VAR").op(9).p1(0, "Count").p2(2, "1")}), QMessageBox::Ok,
         "Error: Subscript out of range in DLCommands"},
        {"more tasks than a program takes",
         [](RecordingControl&) {
             for (int n = 1; n <= MaxTasks + 1; ++n)
                 addTask(QByteArray("T" + QByteArray::number(n)).constData(), n);
         },
         QMessageBox::Ok, QStringLiteral(" -> ERROR: Too many tasks, at most %1 !").arg(MaxTasks)},
        // The download.
        {"no answer from the brick, cancelled",
         [mainWith](RecordingControl& control) {
             mainWith({Cmd("M_ON").motors("0")})(control);
             control.pushResult(QStringLiteral("PBAlive"), false);
         },
         QMessageBox::Cancel, "No response from the RCX!"},
        {"the set-up refused by the brick", brickFails("SelectPrgm", Err::DeviceUnavailable), QMessageBox::Ok,
         "Error: Device unavailable in DownLoad"},
        {"a sub's begin refused by the brick",
         [brickFails](RecordingControl& control) {
             brickFails("BeginOfSub", Err::DeviceUnavailable)(control);
             Cmd::place(*addSub("Blink", 1)->Commands(), 0, {Cmd("M_FWD").motors("0")});
         },
         QMessageBox::Ok, "Error: 68 in Download sub"},
        {"a command refused by the brick", brickFails("On", Err::InvalidCall), QMessageBox::Ok,
         "Error: Invalid procedure call or argument in DLCommands"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveAllTasks();
        RemoveAllSubs();
        pb.clearCalls();
        pb.clearFailures();
        c.arrange(pb);
        BoxAnswerer answerer(Answer::Key, c.button);
        DownloadCommand(App(), {});
        EXPECT_EQ(answerer.texts, QStringList{c.text}) << answerer.texts.join(QLatin1Char('|')).toStdString();
    }
}

// The brick reporting a module failed, after it went: one box.
TEST_F(FaultBoxesTest, AModuleTheBrickReportsFailedShowsOneBox)
{
    BoxAnswerer answerer(Answer::Key);
    pb.raiseDownloadDone(3, 1);
    EXPECT_EQ(answerer.texts, QStringList{"Download fail"});
}

}  // namespace
