#include "shell/EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The pipe from the handler to the event loop: [0] read, [1] written. It is
// never closed, so that a signal that comes as the program ends still writes
// to an open pipe (and is lost with it).
int gPipe[2] = {-1, -1};

void writeSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe holds requests enough already: the byte is dropped.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

struct Reader {
    QSocketNotifier* notifier = nullptr;
    std::function<void(int)> onSignal;
};

Reader& reader()
{
    // Never destroyed: the notifier belongs to its context, which ends with the application.
    static Reader* const r = new Reader;
    return *r;
}

}  // namespace

int WaitUnlessEndSignal(pollfd* device, int ms, const std::function<bool()>& mayStop)
{
    if (gPipe[0] < 0 || !mayStop)
        return ::poll(device, 1, ms);
    pollfd both[2] = {*device, {gPipe[0], POLLIN, 0}};
    const int ready = ::poll(both, 2, ms);
    if (ready > 0 && (both[1].revents & POLLIN)) {
        if (mayStop()) {
            errno = ECANCELED;
            return -1;
        }
        // Nothing to stop: the signal waits for the events, the wait for the device alone.
        return ::poll(device, 1, ms);
    }
    device->revents = both[0].revents;
    if (ready < 0)
        return ready;
    return both[0].revents != 0 ? 1 : 0;
}

bool EndOnSignals(QObject* context, std::function<void(int)> onSignal)
{
    if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return false;
    }
    Reader& r = reader();
    r.onSignal = std::move(onSignal);
    delete r.notifier;
    r.notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, context);
    QObject::connect(r.notifier, &QObject::destroyed, [] { reader().notifier = nullptr; });
    QObject::connect(r.notifier, &QSocketNotifier::activated, [] {
        unsigned char bytes[64];
        ssize_t n;
        while ((n = ::read(gPipe[0], bytes, sizeof bytes)) > 0)
            for (ssize_t i = 0; i < n; ++i)
                if (reader().onSignal)
                    reader().onSignal(bytes[i]);
    });
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kEndSignals)
        if (::sigaction(number, &action, nullptr) != 0)
            return false;
    return true;
}
