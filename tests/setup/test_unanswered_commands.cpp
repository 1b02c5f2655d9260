// Every caller that shows the user a command as done, with the brick not
// taking it: the virtual brick switched off, a tower's brick out of range,
// the tower pulled out, a tower's brick answering garbage. None shows as
// done what the brick did not take, and each says so.
#include "../compiler/CompilerFixture.h"
#include "SetupFixture.h"

#include "compiler/Immediate.h"
#include "compiler/ProjectCompile.h"
#include "compiler/Transmit.h"
#include "setup/core/SetupService.h"
#include "support/GoneBrick.h"

#include <functional>
#include <memory>

namespace {

const QString kNoCommunication = QStringLiteral("No communication with the RCX");
const QString kNotResponding = QStringLiteral("The RCX is not responding!\r\n Press RETRY to continue.");

class UnansweredCommands : public SetupFixture {
protected:
    void TearDown() override
    {
        App().Ports = nullptr;
        brick.reset();
        SetupFixture::TearDown();
    }
    // A fresh RCX project with a motor on A, its brick at the place answering.
    void start(const GoneBrick::Case& c)
    {
        App().Ports = nullptr;
        brick.reset();
        SetupFixture::SetUp();
        brick = std::make_unique<GoneBrick>(App());
        App().Ports = &brick->ports;
        brick->select(c.place);
        mWay = c.way;
        App().SetRcxInit(True);
        App().InitParams->setConfirmDownload(0);
        DropOnOutput(0, SetupPicture::Motor);
        // Any Retry or Cancel question is answered Cancel.
        presenter.defaultAnswer = MsgResult::Cancel;
        presenter.shown.clear();
    }

public:
    // For the callers of the table.
    void gone() { brick->gone(mWay); }
    using SetupFixture::presenter;
    using SetupFixture::windows;
    std::unique_ptr<GoneBrick> brick;

private:
    GoneBrick::Way mWay = GoneBrick::Way::Silent;
};

struct Caller {
    const char* name;
    // Uses the caller as the user would, the brick going at the caller's
    // moment (t.gone()), and checks what it shows.
    std::function<void(UnansweredCommands& t)> use;
    // What the user is told, each box with the style.
    QStringList told;
    int style = MsgStyle::Exclamation;
};

// Both poll buttons' reading: the row keeps its old text.
void pollOnce(UnansweredCommands& t)
{
    PollPanel panel;
    panel.Build();
    int row = 0;
    while (row < panel.Rows.size() && panel.Rows[row].Caption != QLatin1String("Timer 1"))
        ++row;
    ASSERT_LT(row, panel.Rows.size());
    panel.SetTick(row, 1);
    panel.Rows[row].Value = QStringLiteral("5");
    t.gone();
    EXPECT_TRUE(panel.PollOnce().isEmpty());
    EXPECT_EQ(panel.Rows[row].Value, QStringLiteral("5"));
    EXPECT_FALSE(panel.Polling());
}

// The PC's record of motor A's state, as a Joystick & Keyboard run keeps it.
Long motorStateA()
{
    return App().ObjectList().Item(QStringLiteral("Motor state A"))->AuxValue;
}

// The test key's motor started while the brick answers.
void startTestMotor(MotorProperties& dialog)
{
    dialog.TestMotor();
    ASSERT_TRUE(dialog.Running);
}

const std::vector<Caller>& callers()
{
    static const std::vector<Caller> list = {
        {"auto power off",
         [](UnansweredCommands& t) {
             t.gone();
             t.presenter.inputs = {QStringLiteral("10")};
             BrickTools().PowerOff();
         },
         {kNoCommunication}},
        {"battery",
         [](UnansweredCommands& t) {
             t.gone();
             EXPECT_FALSE(BrickTools().Battery().shown);
         },
         {kNoCommunication}},
        {"test key: start",
         [](UnansweredCommands& t) {
             t.gone();
             MotorProperties dialog(0);
             dialog.TestMotor();
             EXPECT_FALSE(dialog.Running);
             EXPECT_EQ(dialog.TestCaption(), QStringLiteral("Start motor"));
         },
         {kNoCommunication}},
        {"test key: stop",
         [](UnansweredCommands& t) {
             MotorProperties dialog(0);
             startTestMotor(dialog);
             t.gone();
             dialog.TestMotor();
             EXPECT_TRUE(dialog.Running) << "the motor runs on at the brick";
             EXPECT_EQ(dialog.TestCaption(), QStringLiteral("Stop motor"));
         },
         {kNoCommunication}},
        {"speed while the motor runs",
         [](UnansweredCommands& t) {
             MotorProperties dialog(0);
             startTestMotor(dialog);
             t.gone();
             dialog.setSpeed(3);
             EXPECT_EQ(dialog.Speed, 7) << "the speed the brick still has";
             EXPECT_FALSE(dialog.Changed);
         },
         {kNoCommunication}},
        {"direction while the motor runs",
         [](UnansweredCommands& t) {
             MotorProperties dialog(0);
             startTestMotor(dialog);
             t.gone();
             dialog.setDirection(0);
             EXPECT_EQ(dialog.Direction, 1) << "the direction the brick still has";
             EXPECT_EQ(dialog.DirectionCaption(), QStringLiteral("Forward"));
         },
         {kNoCommunication}},
        {"transmit",
         [](UnansweredCommands& t) {
             CommandCollection selection;
             std::vector<Cmd> commands = {Cmd("M_ON").motors("0"), Cmd("G_TXPOWER").p1(2, 1)};
             for (Cmd& c : commands)
                 c.c->PicSelected = True;
             Cmd::place(selection, 0, commands);
             // Gone after the brick answered that it is alive.
             ImmediateSeams seams;
             seams.Yield = [&t] { t.gone(); };
             TransmitCommands(App(), selection, seams);
             EXPECT_EQ(t.windows.pointers.value(t.windows.pointers.size() - 1, -1), 0);
         },
         {kNoCommunication}},
        {"the run",
         [](UnansweredCommands& t) {
             App().SetProjectType(ProjectType::JoystickKeyboard);
             Cmd::place(*addTask("Main", 1)->Commands(), 0, {Cmd("M_OFF").op(1).motors("0")});
             ResetMotorObjects(App());  // motor A on, as set up
             ASSERT_EQ(motorStateA(), 128);
             App().StopRun = False;  // the run started
             t.gone();
             ImmediateSeams seams;
             PcRun run(App(), seams);
             EXPECT_EQ(run.tmrJoy_Timer(), PcRun::Tick::Ended);
             // Neither the Off of the pass nor the run's last Off was taken.
             EXPECT_EQ(motorStateA(), 128);
         },
         {kNotResponding},
         MsgStyle::RetryCancel + MsgStyle::Exclamation},
        {"polling", pollOnce, {kNoCommunication}},
        {"download",
         [](UnansweredCommands& t) {
             Cmd::place(*addTask("Main", 1)->Commands(), 0, {Cmd("M_ON").motors("0")});
             t.gone();
             EXPECT_FALSE(DownLoad(App()));
             EXPECT_FALSE(t.windows.statusTexts().contains(QStringLiteral("Download Finished.")));
             EXPECT_TRUE(t.brick->brick([](vbrick::SoftRcx& s) { return s.taskCode(0, 0); }).isEmpty());
         },
         {QStringLiteral("No response from the RCX!")},
         MsgStyle::RetryCancel | MsgStyle::Question},
    };
    return list;
}

}  // namespace

TEST_F(UnansweredCommands, NoCallerShowsACommandTheBrickDidNotTakeAsDone)
{
    for (const GoneBrick::Case& c : GoneBrick::kCases) {
        for (const Caller& caller : callers()) {
            SCOPED_TRACE(std::string(c.name) + ", " + caller.name);
            start(c);
            caller.use(*this);
            EXPECT_EQ(presenter.texts(), caller.told);
            for (const ShownMessage& m : presenter.shown)
                EXPECT_EQ(m.style, caller.style);
        }
    }
}
