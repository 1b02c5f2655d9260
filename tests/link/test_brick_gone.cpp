// The brick that does not answer, as the control's operations give it: the
// operations that answer True or False answer False, whatever stands between
// the program and the brick (the virtual brick switched off, a tower whose
// brick is out of range, a port with no device); the others fail with 68.
// The virtual brick switched off and on again with its key.
#include "support/Failures.h"
#include "support/GoneBrick.h"

#include "link/PortScan.h"
#include "link/PortSelector.h"
#include "model/AppState.h"
#include "model/Notifier.h"
#include "model/VbError.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct BoolOperation {
    const char* name;
    std::function<bool(IBrickDevice&)> call;
};

// Every operation of the control that answers True or False, but PBAlive and
// the firmware download, which have tests of their own.
const BoolOperation kBoolOperations[] = {
    {"On", [](IBrickDevice& p) { return p.On("0"); }},
    {"Off", [](IBrickDevice& p) { return p.Off("1"); }},
    {"Float", [](IBrickDevice& p) { return p.Float("2"); }},
    {"SetFwd", [](IBrickDevice& p) { return p.SetFwd("01"); }},
    {"SetRwd", [](IBrickDevice& p) { return p.SetRwd("12"); }},
    {"AlterDir", [](IBrickDevice& p) { return p.AlterDir("012"); }},
    {"SetPower", [](IBrickDevice& p) { return p.SetPower("0", 2, 5); }},
    {"PlaySystemSound", [](IBrickDevice& p) { return p.PlaySystemSound(3); }},
    {"PlayTone", [](IBrickDevice& p) { return p.PlayTone(440, 50); }},
    {"PBTxPower", [](IBrickDevice& p) { return p.PBTxPower(1); }},
    {"SelectDisplay", [](IBrickDevice& p) { return p.SelectDisplay(2, 1); }},
    {"PBPowerDownTime", [](IBrickDevice& p) { return p.PBPowerDownTime(10); }},
    {"SetDatalog", [](IBrickDevice& p) { return p.SetDatalog(20); }},
    // Last: on a brick that answers, it switches the brick off.
    {"PBTurnOff", [](IBrickDevice& p) { return p.PBTurnOff(); }},
};

// Where the brick is reached, and how it is made to stop answering and to
// answer again (none: it never comes back).
struct BrickPlace {
    const char* name;
    std::function<void()> gone;
    std::function<void()> back;
};

class BrickGone : public ::testing::Test {
protected:
    GoneBrick b{App()};
    PortSelector& ports = b.ports;
    qint64& ms = b.ms;

    std::vector<BrickPlace> places()
    {
        std::vector<BrickPlace> out;
        for (GoneBrick::Place p : GoneBrick::kPlaces)
            out.push_back({GoneBrick::name(p),
                           [this, p] {
                               b.select(p);
                               b.gone();
                           },
                           [this] { b.back(); }});
        out.push_back({"port with no device", [this] { ports.setComPortNo(7); }, nullptr});
        return out;
    }
};

}  // namespace

TEST_F(BrickGone, OperationsThatAnswerTrueOrFalseAnswerFalseTheOthersFailWith68)
{
    for (const BrickPlace& place : places()) {
        SCOPED_TRACE(place.name);
        place.gone();
        EXPECT_FALSE(ports.device().PBAlive());
        for (const BoolOperation& op : kBoolOperations) {
            SCOPED_TRACE(op.name);
            bool answer = true;
            EXPECT_EQ(failureNumber([&] { answer = op.call(ports.device()); }), 0);
            EXPECT_FALSE(answer);
        }
        Integer zero = 0;
        EXPECT_EQ(failureNumber([&] { ports.device().Poll(0, zero); }), Err::DeviceUnavailable);
        EXPECT_EQ(failureNumber([&] { ports.device().SetVar(0, 2, 1); }), Err::DeviceUnavailable);
        // What the brick does not take is refused as before, gone or not.
        if (place.back)
            EXPECT_EQ(failureNumber([&] { (void)ports.device().On("3"); }), Err::InvalidCall);
        if (!place.back)
            continue;
        place.back();
        for (const BoolOperation& op : kBoolOperations) {
            SCOPED_TRACE(op.name);
            EXPECT_TRUE(op.call(ports.device())) << "the brick back";
        }
        EXPECT_FALSE(ports.device().PBAlive()) << "the last one switched it off";
        place.back();
    }
}

// Inside a module the operations go into its code: True whether the brick is there or not.
TEST_F(BrickGone, InsideAModuleTheyAreTrue)
{
    b.select(GoneBrick::Place::VirtualBrick);
    b.gone();
    Integer task = 1;
    ports.device().BeginOfTask(task);
    for (const BoolOperation& op : kBoolOperations) {
        SCOPED_TRACE(op.name);
        EXPECT_TRUE(op.call(ports.device()));
    }
    ports.device().EndOfTask();
}

// Its key switches it off and on; on again it has its program, variables and
// slot; its tasks stopped and its motors float while it was off.
TEST_F(BrickGone, TheVirtualBricksKeyKeepsItsProgramAndMemory)
{
    ports.setComPortNo(PortSelector::VirtualBrickPort);
    IBrickDevice& pb = ports.device();
    vbrick::VirtualBrick& device = ports.virtualDevice();
    Integer slot = 2;
    pb.SelectPrgm(slot);
    Integer task = 0;
    pb.BeginOfTask(task);
    (void)pb.On("0");
    pb.Loop(2, 1000);
    pb.SumVar(3, 2, 1);
    pb.Wait(2, 1);
    pb.EndLoop();
    pb.EndOfTask();
    pb.SetVar(9, 2, 77);
    pb.StartTask(task);
    ms += 55;
    Integer three = 3;
    EXPECT_EQ(pb.Poll(0, three), 6);
    ASSERT_TRUE(device.isOn());

    device.pressOnOff();
    EXPECT_FALSE(device.isOn());
    EXPECT_FALSE(ports.virtualBrick().running(0));
    EXPECT_EQ(ports.virtualBrick().output(0).mode, 0);
    ms += 1000;
    EXPECT_FALSE(pb.PBAlive());

    device.pressOnOff();
    EXPECT_TRUE(device.isOn());
    EXPECT_TRUE(pb.PBAlive());
    EXPECT_EQ(pb.Poll(0, three), 6) << "nothing ran while it was off";
    Integer nine = 9;
    EXPECT_EQ(pb.Poll(0, nine), 77);
    Integer program = 0;
    EXPECT_EQ(pb.Poll(8, program), 2);
    EXPECT_FALSE(ports.virtualBrick().taskCode(2, 0).isEmpty());
    pb.StartTask(task);
    ms += 25;
    EXPECT_EQ(pb.Poll(0, three), 9);
}

// It switches itself off after its power-down time without a request and with
// no task running; a request or a running task keeps it on. 0 is never.
TEST_F(BrickGone, TheVirtualBrickSwitchesItselfOffAfterItsPowerDownTime)
{
    ports.setComPortNo(PortSelector::VirtualBrickPort);
    IBrickDevice& pb = ports.device();
    vbrick::VirtualBrick& device = ports.virtualDevice();
    ASSERT_TRUE(pb.PBPowerDownTime(2));
    ms += 119999;
    EXPECT_TRUE(device.isOn());
    EXPECT_TRUE(pb.PBAlive());  // a request: the two minutes start again
    ms += 119999;
    EXPECT_TRUE(device.isOn());

    Integer task = 0;
    pb.BeginOfTask(task);
    pb.Wait(2, 30000);  // five minutes
    pb.EndOfTask();
    pb.StartTask(task);
    ms += 4 * 60000;
    EXPECT_TRUE(device.isOn()) << "a task runs";
    ms += 60000 + 120000;
    EXPECT_FALSE(device.isOn()) << "two minutes after the task ended";

    device.pressOnOff();
    ASSERT_TRUE(pb.PBPowerDownTime(0));
    ms += 10 * 3600 * 1000;
    EXPECT_TRUE(device.isOn());
}

// The status strip's brick field says when the virtual brick is off, as soon
// as it is found so: by a request, by its key, by the time caught up.
TEST_F(BrickGone, TheStatusStripSaysWhenTheVirtualBrickIsOff)
{
    AppState& a = App();
    a.Ports = &ports;
    a.PortVerified = True;
    a.BrickPort = PortSelector::VirtualBrickPort;
    ports.setComPortNo(PortSelector::VirtualBrickPort);
    QStringList said;
    QObject listener;
    QObject::connect(a.Notifier.get(), &Notifier::BrickDescribed, &listener,
                     [&said](const QString& text) { said.append(text); });

    EXPECT_TRUE(ports.device().PBTurnOff());
    EXPECT_EQ(said, QStringList{"RCX: virtual brick, switched off"});
    EXPECT_EQ(BrickDescription(a), QStringLiteral("RCX: virtual brick, switched off"));
    ports.virtualDevice().pressOnOff();
    EXPECT_EQ(said.last(), QStringLiteral("RCX: virtual brick"));

    ASSERT_TRUE(ports.device().PBPowerDownTime(1));
    ms += 60000;
    ports.virtualDevice().catchUp();
    EXPECT_EQ(said.last(), QStringLiteral("RCX: virtual brick, switched off"));
    EXPECT_EQ(said.size(), 3);
    a.Ports = nullptr;
    a.PortVerified = False;
    a.BrickPort = -1;
}
