// The signals that end the program reach it as an event of its loop.
#include "shell/EndSignals.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>

#include <gtest/gtest.h>

#include <csignal>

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

}  // namespace
