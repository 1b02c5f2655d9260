// The brick gone (the virtual brick switched off, a tower's brick out of
// range) under each caller of the operations that answer True or False: the
// run asks Retry or Cancel (Retry with the brick back carries on and sends
// again what the brick missed, Cancel ends the run), the run's preparation
// goes on without looking, an RCX project's transmission stops at the first
// command not taken, a Joystick & Keyboard transmission asks as the run does.
#include "ImmediateFixture.h"
#include "support/Failures.h"
#include "support/GoneBrick.h"

#include "compiler/Transmit.h"
#include "link/protocol/RcxBrick.h"
#include "link/protocol/RcxPacket.h"

namespace {

// The fixture's presenter, which can do something as a box comes up (the user
// switching the brick on again before pressing Retry).
class AskingPresenter : public FakePresenter {
public:
    std::function<void()> onBox;
    int MsgBox(const QString& text, int style, const QString& title = QString()) override
    {
        if (onBox)
            onBox();
        return FakePresenter::MsgBox(text, style, title);
    }
};

const QString kNotResponding = QStringLiteral("The RCX is not responding!\r\n Press RETRY to continue.");

using Place = GoneBrick::Place;

class BrickGoneCallers : public ImmediateTest {
protected:
    void SetUp() override
    {
        ImmediateTest::SetUp();
        App().Presenter = &asking;
    }
    void TearDown() override
    {
        App().Ports = nullptr;
        ImmediateTest::TearDown();
    }
    // A fresh project, the brick at the place on and answering, its transmitter at 0.
    void start(Place place)
    {
        restart();
        App().Presenter = &asking;
        asking.shown.clear();
        asking.answers.clear();
        asking.onBox = nullptr;
        App().Ports = &b.ports;
        b.select(place);
        ASSERT_TRUE(b.ports.device().PBTxPower(0));
    }
    void gone() { b.gone(); }
    void back() { b.back(); }
    // What the brick has taken last for its transmitter: the marks reach it.
    int range() { return b.brick([](vbrick::SoftRcx& s) { return s.transmitterRange(); }); }
    static const char* placeName(Place p) { return GoneBrick::name(p); }

    GoneBrick b{App()};
    AskingPresenter asking;
};

// Each command the run sends with an operation that answers True or False,
// set up so that it is sent.
struct SentCommand {
    const char* operation;
    Cmd command;
    std::function<void(BrickGoneCallers&)> prepare;
};

std::vector<SentCommand> sentCommands()
{
    auto record = [](const char* name, Long v) {
        return [=](BrickGoneCallers&) { App().ObjectList().Item(QString::fromLatin1(name))->AuxValue = v; };
    };
    return {
        {"On", Cmd("M_ON").motors("0"), nullptr},
        {"Off", Cmd("M_OFF").op(1).motors("0"), record("Motor state A", 128)},
        {"Float", Cmd("M_OFF").op(0).motors("1"), record("Motor state B", 128)},
        {"SetFwd", Cmd("M_FWD").motors("0"), record("Motor direction A", 0)},
        {"SetRwd", Cmd("M_RWD").motors("01"), nullptr},
        {"AlterDir", Cmd("M_ALTDIR").motors("1"), nullptr},
        {"SetPower", Cmd("M_SETPWR").motors("0").p2(2, 3), nullptr},
        {"PlaySystemSound", Cmd("G_SOUND").speed("Beep"), nullptr},
        {"PlayTone", Cmd("G_SOUND").speed(440).p1(2, 10).time(5), nullptr},
        {"PBTxPower", Cmd("G_TXPOWER").p1(2, 0), nullptr},
        {"SelectDisplay", Cmd("G_DISPLAY").p1(130, "Display sensor 2"), nullptr},
        {"PBTurnOff", Cmd("G_PBOFF"), nullptr},
    };
}

}  // namespace

TEST_F(BrickGoneCallers, TheRunAsksRetryOrCancelForEveryOperation)
{
    for (Place place : GoneBrick::kPlaces) {
        for (const SentCommand& c : sentCommands()) {
            SCOPED_TRACE(std::string(placeName(place)) + ", " + c.operation);
            // Cancel: the run ends there, its motors switched off as far as the brick hears.
            start(place);
            Cmd::place(*addTask("Main", 1)->Commands(), 0, {c.command, mark(1)});
            if (c.prepare)
                c.prepare(*this);
            gone();
            asking.answers = {MsgResult::Cancel};
            PcRun run(App(), seams);
            EXPECT_EQ(run.tmrJoy_Timer(), PcRun::Tick::Ended);
            EXPECT_EQ(asking.texts(), QStringList{kNotResponding});
            EXPECT_EQ(asking.shown.value(0).style, MsgStyle::RetryCancel + MsgStyle::Exclamation);
            EXPECT_EQ(App().StopRun, True);

            // Retry with the brick back: the pass goes on with the next command.
            start(place);
            Cmd::place(*addTask("Main", 1)->Commands(), 0, {c.command, mark(1)});
            if (c.prepare)
                c.prepare(*this);
            App().StopRun = False;
            gone();
            asking.onBox = [this] { back(); };
            asking.answers = {MsgResult::Retry};
            PcRun again(App(), seams);
            EXPECT_EQ(again.tmrJoy_Timer(), PcRun::Tick::Passed);
            EXPECT_EQ(asking.texts(), QStringList{kNotResponding});
            EXPECT_EQ(range(), 1) << "the command after it reached the brick";
            asking.onBox = nullptr;
            if (QByteArray(c.operation) == "PBTurnOff")
                continue;  // the next pass switches it off again
            EXPECT_EQ(again.tmrJoy_Timer(), PcRun::Tick::Passed);
            EXPECT_EQ(asking.shown.size(), 1) << "the brick answers again";
        }
    }
}

// The brick out of range for a second of the tower's clock just as the run
// sends On: every try of the On goes unanswered, the user answers Retry, and
// the record still says off, so a later pass sends the On again and the
// brick, back by then, takes it; then nothing more is sent.
TEST_F(BrickGoneCallers, AnOnLostInAShortOutageIsSentAgainOnceTheBrickIsBack)
{
    start(Place::TowerBrick);
    Cmd::place(*addTask("Main", 1)->Commands(), 0, {Cmd("M_ON").motors("0")});
    auto ons = [this] {
        int n = 0;
        for (std::uint8_t op : b.responder.opcodes())
            n += rcx::baseOp(op) == rcx::Op::OutputMode;
        return n;
    };
    auto motorA = [this] { return b.brick([](vbrick::SoftRcx& s) { return s.output(0).mode; }); };
    const std::uint8_t before = motorA();
    b.responder.setSilentUntil(b.time.now + 1000);
    asking.answers = {MsgResult::Retry};
    PcRun run(App(), seams);
    EXPECT_EQ(run.tmrJoy_Timer(), PcRun::Tick::Passed);
    EXPECT_EQ(asking.texts(), QStringList{kNotResponding});
    EXPECT_EQ(aux("Motor state A"), 64) << "the brick did not take it";
    EXPECT_EQ(motorA(), before);
    EXPECT_GT(b.time.now, 0);
    const int lost = ons();

    EXPECT_EQ(run.tmrJoy_Timer(), PcRun::Tick::Passed);
    EXPECT_EQ(asking.texts(), QStringList{kNotResponding}) << "no second question";
    EXPECT_GT(ons(), lost) << "the On went again";
    EXPECT_EQ(motorA(), rcx::OutFlag::On);
    EXPECT_EQ(aux("Motor state A"), 128);

    const int taken = ons();
    EXPECT_EQ(run.tmrJoy_Timer(), PcRun::Tick::Passed);
    EXPECT_EQ(ons(), taken) << "the motor is on: nothing more to send";
}

// The brick gone between its answer to the run key and the preparation: the
// preparation goes on, sends what it sends and leaves the records of the
// motors it could not read as they were.
TEST_F(BrickGoneCallers, TheRunsPreparationGoesOn)
{
    for (Place place : GoneBrick::kPlaces) {
        SCOPED_TRACE(placeName(place));
        start(place);
        gone();
        EXPECT_EQ(failureNumber([] { ResetMotorObjects(App()); }), 0);
        EXPECT_TRUE(asking.shown.isEmpty());
        EXPECT_EQ(aux("Motor state A"), 64);
        EXPECT_EQ(aux("Motor direction B"), 8);
        EXPECT_EQ(aux("Motor speed B"), 7);

        back();
        ResetMotorObjects(App());
        EXPECT_EQ(aux("Motor state A"), 128) << "read from the brick";
    }
}

// A Joystick & Keyboard transmission runs through the PC-side interpreter:
// the brick switched off by the selection itself is asked for as a run asks.
TEST_F(BrickGoneCallers, AJoystickTransmissionAsksAsTheRunDoes)
{
    for (Place place : GoneBrick::kPlaces) {
        SCOPED_TRACE(placeName(place));
        start(place);
        CommandCollection selection;
        Cmd off = Cmd("G_PBOFF");
        Cmd on = Cmd("M_ON").motors("0");
        Cmd txPower = mark(1);
        for (Cmd* c : {&off, &on, &txPower})
            c->c->PicSelected = True;
        Cmd::place(selection, 0, {off, on, txPower});
        asking.onBox = [this] {
            if (asking.shown.isEmpty())
                back();
        };
        asking.answers = {MsgResult::Retry};
        TransmitCommands(App(), selection, seams);
        EXPECT_EQ(asking.texts(), (QStringList{kNotResponding, "End of transmission"}));
        EXPECT_EQ(range(), 1);
    }
}

namespace {

class BrickGoneTransmit : public BrickGoneCallers {
protected:
    void startRcx(Place place)
    {
        start(place);
        App().SetProjectType(ProjectType::Rcx);
        RemoveAllObjects();
        BuildRcxObjects();
        connectMotor(0);
        connectMotor(1);
    }
};

}  // namespace

// An RCX project's transmission stops at the first command the brick does
// not take: the brick switched off by the first command, the second is not
// taken and nothing after it is sent or reported as sent.
TEST_F(BrickGoneTransmit, AnRcxTransmissionStopsAtTheFirstCommandNotTaken)
{
    for (Place place : GoneBrick::kPlaces) {
        SCOPED_TRACE(placeName(place));
        startRcx(place);
        CommandCollection selection;
        std::vector<Cmd> commands = {Cmd("G_PBOFF")};
        for (const SentCommand& c : sentCommands())
            if (QByteArray(c.operation) != "PBTurnOff")
                commands.push_back(c.command);
        for (Cmd& c : commands)
            c.c->PicSelected = True;
        Cmd::place(selection, 0, commands);
        TransmitCommands(App(), selection, seams);
        EXPECT_EQ(asking.texts(), QStringList{"No communication with the RCX"});
        EXPECT_EQ(asking.shown.value(0).style, MsgStyle::Exclamation);
        EXPECT_EQ(yields, 2) << "the power-off and the command after it, nothing more";
        EXPECT_EQ(windows.pointers.value(windows.pointers.size() - 1), 0);
    }
}

namespace {

// The recording control that lets the test do something as Off is asked.
class OffHookControl : public RecordingControl {
public:
    std::function<void()> onOff;
    BrickAnswer Off(const QString& motors) override
    {
        const bool answer = RecordingControl::Off(motors);
        if (onOff)
            onOff();
        return answer;
    }
};

}  // namespace

// Cancel ends the run with every motor switched off; a tick that comes while
// the brick is asked for that Off (a tower trying again lets the events run)
// starts no pass and asks no second question.
TEST_F(ImmediateTest, ATickDuringTheRunsLastOffStartsNoPass)
{
    OffHookControl control;
    App().Ports = &control;
    Cmd::place(*addTask("Main", 1)->Commands(), 0, {mark(1)});
    control.setDefaultResult(QStringLiteral("PBTxPower"), false);
    presenter.answers = {MsgResult::Cancel};
    PcRun run(App(), seams);
    QList<PcRun::Tick> during;
    control.onOff = [&] { during.append(run.tmrJoy_Timer()); };
    EXPECT_EQ(run.tmrJoy_Timer(), PcRun::Tick::Ended);
    EXPECT_EQ(during, QList<PcRun::Tick>{PcRun::Tick::Skipped});
    EXPECT_EQ(control.calls(), (QStringList{"PBTxPower(1)", "Off(\"012\")"}));
    EXPECT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(App().StopRun, True);
    App().Ports = &pb;
}
