#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace songrack {
namespace {

constexpr int Handled[] = { SIGINT, SIGTERM, SIGHUP };

int pipeEnds[2] = { -1, -1 };
volatile std::sig_atomic_t firstArrived = 0;

// Only async-signal-safe calls here.
void onTerminationSignal(int number)
{
    if (firstArrived) {
        // The signal is blocked while its handler runs: the raise takes
        // effect, with the default action, the moment this returns.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    firstArrived = number;
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

// What each signal did before: a signal the user's shell set to be ignored
// (nohup, a background job) stays ignored, and the end puts all back.
struct sigaction previous[std::size(Handled)];

void installHandler()
{
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    // One handler at a time: a second signal waits until the first has
    // written its byte.
    sigemptyset(&action.sa_mask);
    for (int number : Handled)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(Handled); ++i) {
        sigaction(Handled[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN)
            sigaction(Handled[i], &action, nullptr);
    }
}

void restoreHandlers()
{
    for (size_t i = 0; i < std::size(Handled); ++i)
        sigaction(Handled[i], &previous[i], nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    firstArrived = 0;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    installHandler();
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    restoreHandlers();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    if (::read(pipeEnds[0], &byte, 1) == 1)
        emit received(byte);
}

} // namespace songrack
