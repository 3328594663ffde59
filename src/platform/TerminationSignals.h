#pragma once

#include <QObject>

class QSocketNotifier;

namespace songrack {

// SIGINT, SIGTERM and SIGHUP (Ctrl+C in the terminal, kill, a session that
// ends) as a Qt signal, delivered by the event loop: the handler itself only
// writes the signal's number into a pipe, so whatever the program does about
// it runs as ordinary code between two events.
//
// A second one of them, once the first has come, is not queued: the program
// is then quitting already and may be stuck doing so, so the handler ends
// the process at once with that signal's default action.
//
// One object at a time: the handlers are the process's. They are installed
// with the object, except for a signal that was ignored (nohup, a
// background job), and the earlier actions come back with its end.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe could not be made: the signals then keep their
    // default actions.
    bool installed() const { return notifier_ != nullptr; }

signals:
    // The first of the signals has come; number is SIGINT, SIGTERM or SIGHUP.
    void received(int number);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace songrack
