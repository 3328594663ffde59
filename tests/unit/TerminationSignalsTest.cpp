#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QList>
#include <csignal>
#include <gtest/gtest.h>

using songrack::TerminationSignals;

namespace {

void (*actionOf(int number))(int)
{
    struct sigaction current = {};
    sigaction(number, nullptr, &current);
    return current.sa_handler;
}

bool hasDefaultAction(int number)
{
    return actionOf(number) == SIG_DFL;
}

// Each signal is said once, by the event loop and not from inside the
// handler, and the process's own handling comes back with the object's end.
// Only the first signal of an object is raised: a second one would end the
// test program, as it is meant to end Songrack.
TEST(TerminationSignals, TheFirstSignalIsSaidByTheEventLoop)
{
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        QList<int> received;
        {
            TerminationSignals handling;
            ASSERT_TRUE(handling.installed());
            EXPECT_FALSE(hasDefaultAction(number));
            QObject::connect(&handling, &TerminationSignals::received, [&](int n) { received << n; });

            std::raise(number);
            EXPECT_TRUE(received.isEmpty()) << "said inside the handler";
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(received, QList<int>{number});
        }
        EXPECT_TRUE(hasDefaultAction(number));
    }
}

// Started under nohup, Songrack keeps running when its terminal goes: a
// signal set to be ignored before it started stays ignored, then and after.
TEST(TerminationSignals, ASignalIgnoredBeforehandStaysIgnored)
{
    std::signal(SIGHUP, SIG_IGN);
    {
        TerminationSignals handling;
        EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
        EXPECT_FALSE(hasDefaultAction(SIGTERM));
    }
    EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
    EXPECT_TRUE(hasDefaultAction(SIGTERM));
    std::signal(SIGHUP, SIG_DFL);
}

} // namespace
