#pragma once
// While the program carries out an operation that lets the events run so that
// its windows repaint (a project opening, a compile, a download, a
// transmission, the datalog upload), it can't take the user's input: what the
// user clicks or types meanwhile is dropped, as a modal window drops what
// reaches the windows it blocks, and never delivered later onto whatever window
// is there then. Only the windows the operation itself opens (its questions,
// such as its Retry/Cancel box) take input.
//
// A request to close a window from outside the program's input (its close box,
// Alt+F4 through the window manager, a log-out) or to end the program (a
// signal) stops the operation: from then on it sends nothing more to the brick
// and its questions answer as their Cancel does, so it ends at its next step
// and lets go of the brick. The close follows once it has ended; the window
// stays until then.
//
// A run on the PC (Joystick & Keyboard) is no such operation: its key, its
// timers and the menus stay live while it runs.
#include <functional>

class BusyOperation {
public:
    BusyOperation();
    ~BusyOperation();
    BusyOperation(const BusyOperation&) = delete;
    BusyOperation& operator=(const BusyOperation&) = delete;
};

// True while an operation goes on.
bool OperationRunning();

// Stops the operation going on; `then` runs from the event loop once it has
// ended. With none going on, `then` runs at once.
void StopOperation(std::function<void()> then = {});
