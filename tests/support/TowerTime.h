#pragma once
// The tower driver's time for tests: a clock that moves only as the driver
// waits. A pause moves it on by its length; a wait for the device that times
// out moves it on by the whole wait.
//
// With the software brick followed (follow()), a wait times out only once
// each responder followed has read and answered all it was sent and nothing
// of its answer is left to read: however slow the machine, a brick that
// answers is never taken for one that is silent, and a silent device costs
// no real time whatever its timeouts. Without, the wait looks at the device
// for a short real moment only.
//
//   TowerTime time;
//   vbrick::PtyResponder responder;
//   TowerTransport tower(responder.devicePath(), time.timing());
//   time.follow(responder);
//   ... time.now is the driver's milliseconds
//
// A responder thread may read the clock (clock()) while the driver runs.
#include "link/tower/TowerTransport.h"
#include "link/vbrick/PtyResponder.h"

#include <QList>

#include <atomic>
#include <poll.h>

struct TowerTime {
    std::atomic<qint64> now{0};
    // The times a wait found nothing on the device while a responder followed
    // was still at work.
    std::atomic<int> looks{0};
    // The real milliseconds a wait gives a device no responder is followed
    // behind before it counts as timed out.
    static constexpr int RealMs = 50;

    // The responders behind the devices the driver waits for; each must
    // outlive the waits.
    void follow(vbrick::PtyResponder& responder) { mResponders.append(&responder); }

    TowerTransport::Timing timing()
    {
        return {clock(), [this](int ms) { now += ms; },
                [this](pollfd* device, int ms) {
                    const int r =
                        mResponders.isEmpty() ? ::poll(device, 1, ms < RealMs ? ms : RealMs) : settledWait(device);
                    if (r == 0)
                        now += ms;
                    return r;
                }};
    }
    TowerTransport::Clock clock()
    {
        return [this] { return now.load(); };
    }

private:
    bool settled() const
    {
        for (vbrick::PtyResponder* r : mResponders)
            if (!r->settled())
                return false;
        return true;
    }
    // Bytes on the device, or 0 once nothing more is coming. A poll of the
    // device also takes in what a responder wrote to it before.
    int settledWait(pollfd* device)
    {
        for (;;) {
            if (const int r = ::poll(device, 1, 0))
                return r;
            if (settled())
                return ::poll(device, 1, 0);
            // Real time passes only until the responder has caught up.
            ++looks;
            ::poll(device, 1, 5);
        }
    }

    QList<vbrick::PtyResponder*> mResponders;
};
