// The editor window's Transmit sends the commands selected in it.
#include "DeskTopFixture.h"
#include "support/RecordingControl.h"

#include "desktop/frmDeskTop.h"
#include "model/NamedValues.h"
#include "model/RcxSetup.h"
#include "shell/BusyOperation.h"

#include <QTest>

namespace {

TEST_F(DeskTopTest, TransmitSendsTheSelectedCommandsOnly)
{
    RecordingControl pb;
    App().Ports = &pb;
    FillNameTables();
    App().SetRcxInit(True);
    App().EditMotor(0, [&](clsMotor& m) { m.setMotorType(1); });
    auto t = AddTask(QStringLiteral("Main"));
    auto first = Command(QStringLiteral("M_ON"), 0, 1, 1);
    first->MotorList = QStringLiteral("0");
    auto second = Command(QStringLiteral("M_FWD"), 0, 2, 2);
    second->MotorList = QStringLiteral("0");
    Put(*t->Commands(), first);
    Put(*t->Commands(), second);
    frmDeskTop* w = OpenTask(t);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(picCommand(w, 2), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    MenuItem(w, "mnuTransmit")->trigger();
    EXPECT_EQ(pb.calls(), (QStringList{"PBAlive()", "SetFwd(\"0\")"}));
    EXPECT_EQ(presenter.texts(), QStringList{"End of transmission"});
    App().Ports = nullptr;
}

// In an RCX project Transmit is an operation that takes no input while it
// runs (its own boxes aside); in a Joystick & Keyboard project the selection
// runs on the PC, live as a run is.
TEST_F(DeskTopTest, TransmitInAnRcxProjectIsAnOperationAndOnThePcItIsNot)
{
    // Tells, for each box, whether an operation was going on as it showed.
    struct Watching : FakePresenter {
        QList<bool> busy;
        int MsgBox(const QString& text, int style, const QString& title = QString()) override
        {
            busy.append(OperationRunning());
            return FakePresenter::MsgBox(text, style, title);
        }
    };
    RecordingControl pb;
    App().Ports = &pb;
    FillNameTables();
    App().SetRcxInit(True);
    App().EditMotor(0, [&](clsMotor& m) { m.setMotorType(1); });
    auto t = AddTask(QStringLiteral("Main"));
    auto on = Command(QStringLiteral("M_ON"), 0, 1, 1);
    on->MotorList = QStringLiteral("0");
    Put(*t->Commands(), on);
    frmDeskTop* w = OpenTask(t);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(picCommand(w, 1), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    for (const auto& [type, busy] : {std::pair{ProjectType::Rcx, true}, {ProjectType::JoystickKeyboard, false}}) {
        SCOPED_TRACE(int(type));
        Watching boxes;
        App().Presenter = &boxes;
        App().SetProjectType(type);
        MenuItem(w, "mnuTransmit")->trigger();
        ASSERT_FALSE(boxes.busy.isEmpty());
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("End of transmission"));
        EXPECT_EQ(boxes.busy.last(), busy);
        EXPECT_FALSE(OperationRunning());
        App().Presenter = &presenter;
    }
    App().Ports = nullptr;
}

}  // namespace
