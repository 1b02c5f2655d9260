// The program slot box and the virtual brick's On-Off, Run and Stop keys on
// the brick's picture.
#include "setup/frmMain.h"

#include "compiler/ModuleCompile.h"
#include "link/PortSelector.h"
#include "model/AppState.h"
#include "model/Config.h"
#include "model/Messages.h"
#include "model/VbError.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The brick the keys press: the virtual one, in use or chosen in the
// Preferences (it is settled as the brick in use at the first key).
bool virtualBrickChosen()
{
    AppState& app = App();
    if (app.Config && app.Config->Value(Setting::VirtualBrick))
        return true;
    IPortSelector* ports = app.Ports;
    if (!ports)
        return false;
    try {
        return ports->ComPortNo() == PortSelector::VirtualBrickPort;
    } catch (const VbError&) {
        return false;
    }
}

// The virtual brick settled as the brick the program talks to; false (after
// a message) where it can't be.
bool reachVirtualBrick()
{
    return InitRCX(App()) && App().Ports && App().Ports->ComPortNo() == PortSelector::VirtualBrickPort;
}

}  // namespace

// ------------------------------------------------------------------ the program slot

bool frmMain::txtProgNumber_KeyPress(QChar key)
{
    if (!ProgramSlotKey(key))
        return false;
    txtProgNumber->setText(QString(key));
    return true;
}

// ------------------------------------------------------------------ the virtual brick's keys

void frmMain::ShowBrickKeys()
{
    // Until the virtual brick is chosen its keys would press nothing: they
    // show disabled. Run and Stop start and stop an RCX project's program.
    const bool chosen = virtualBrickChosen();
    const bool rcxProject = App().ProjectType() == ProjectType::Rcx;
    cmdOnOff->setEnabled(chosen);
    cmdRun->setEnabled(chosen && rcxProject);
    cmdStop->setEnabled(chosen && rcxProject);
    const QString choose = QStringLiteral(" (the virtual brick's key: choose the virtual brick in the Preferences)");
    cmdOnOff->setToolTip(QStringLiteral("Switch the brick on or off") + (chosen ? QString() : choose));
    cmdRun->setToolTip(QStringLiteral("Run the program in the slot") + (chosen ? QString() : choose));
    cmdStop->setToolTip(QStringLiteral("Stop all tasks") + (chosen ? QString() : choose));
}

void frmMain::cmdOnOff_Click()
{
    if (auto* control = dynamic_cast<PortSelector*>(App().Ports))
        control->virtualDevice().pressOnOff();
}

void frmMain::cmdRun_Click()
{
    if (!reachVirtualBrick())
        return;
    try {
        Integer slot = App().RcxSetup().ProgramNumber;
        PB().SelectPrgm(slot);
        Integer setupTask = 0;
        PB().StartTask(setupTask);
    } catch (const VbError& e) {
        ShowMessage(SetupFailureText(e), MsgStyle::Exclamation);
    }
}

void frmMain::cmdStop_Click()
{
    if (!reachVirtualBrick())
        return;
    try {
        PB().StopAllTasks();
    } catch (const VbError& e) {
        ShowMessage(SetupFailureText(e), MsgStyle::Exclamation);
    }
}

// ------------------------------------------------------------------ events

// The slot box takes a typed digit and discards every other key but Tab and
// Esc, which closes the window; focus selects its digit.
bool frmMain::SlotBoxEvent(QObject* watched, QEvent* event)
{
    if (watched != txtProgNumber)
        return false;
    if (event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, txtProgNumber, [this] { txtProgNumber->setSelection(0, 2); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab || ke->key() == Qt::Key_Escape)
        return false;
    if (!ke->text().isEmpty())
        txtProgNumber_KeyPress(ke->text()[0]);
    return true;
}
