// The signals that end the program reach it as an event of its loop.
#include "shell/EndSignals.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <unistd.h>

namespace {

// Each end signal, raised, runs the function given once, in the event loop
// (never inside the handler), with its number; the handlers go back to the
// defaults afterwards.
TEST(EndSignals, EachEndSignalRunsTheEndInTheEventLoop)
{
    QObject context;
    QList<int> came;
    ASSERT_TRUE(EndOnSignals(&context, [&came](int number) { came.append(number); }));
    for (const int number : kEndSignals) {
        SCOPED_TRACE(number);
        came.clear();
        ASSERT_EQ(std::raise(number), 0);
        EXPECT_TRUE(came.isEmpty());
        // The pipe holds the byte already: the loop's next passes read it.
        for (int pass = 0; pass < 100 && came.isEmpty(); ++pass)
            QCoreApplication::processEvents();
        EXPECT_EQ(came, QList<int>{number});
    }
    for (const int number : kEndSignals)
        std::signal(number, SIG_DFL);
}

// A tower's wait for a brick that does not answer gives up at once when an
// end signal has come while there is something to stop, and only then; the
// signal is still handled in the event loop.
TEST(EndSignals, ATowersWaitGivesUpForAnEndSignalWhenAnOperationCanStop)
{
    QObject context;
    QList<int> came;
    ASSERT_TRUE(EndOnSignals(&context, [&came](int number) { came.append(number); }));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);  // a device that never has anything to read
    for (const bool operation : {false, true}) {
        SCOPED_TRACE(operation);
        came.clear();
        int asked = 0;
        const auto mayStop = [&] {
            ++asked;
            return operation;
        };
        pollfd device{fds[0], POLLIN, 0};
        EXPECT_EQ(WaitUnlessEndSignal(&device, 0, mayStop), 0);
        EXPECT_EQ(asked, 0);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        // With nothing to stop, the wait is the device's alone (its time out here).
        const int result = WaitUnlessEndSignal(&device, operation ? 10000 : 0, mayStop);
        EXPECT_EQ(asked, 1);
        if (operation) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(errno, ECANCELED);
        } else {
            EXPECT_EQ(result, 0);
        }
        for (int pass = 0; pass < 100 && came.isEmpty(); ++pass)
            QCoreApplication::processEvents();
        EXPECT_EQ(came, QList<int>{SIGTERM});
    }
    ::close(fds[0]);
    ::close(fds[1]);
    for (const int number : kEndSignals)
        std::signal(number, SIG_DFL);
}

}  // namespace
