#pragma once

#include <QByteArray>
#include <QString>

namespace chartplay {

// Event log for tests and for anyone who wants to know what the players of a
// session did. Enabled when CHARTPLAY_LOG names a file; every process appends
// one line per event, in a single write, so lines of several processes never
// mix:
//
//   <ms> <pid> <event> [<details>]
//
// <ms> is CLOCK_MONOTONIC in milliseconds with three decimals (the same clock
// as std::chrono::steady_clock and QElapsedTimer, so a test can place its own
// moments among the lines); <pid> is the logging process. Events:
//
//   quit-request                  a quit command started
//   quit-none                     ... and found no player running
//   quit-ok <player pid>          ... and the player agreed to end
//   quit-ignored <player pid>     ... and the player was started after it
//   play <chart path>             a play command started (path as given)
//   error <reason>                the play command ends without playing
//   length <seconds>              the chart's length
//   replacing <player pid>        asking the running player to end
//   listening                     this player now takes requests
//   shown <window title>          the PLAY window is on the screen
//   silent <reason>               the song plays without sound, and why
//   first-sound <ms>              when the song's first frame went to the
//                                 sound server (the same clock as <ms>)
//   decoded <bytes>               every sound of the song is decoded
//   underruns <count>             the sound server ran dry this often
//   ignored-quit <quit pid>       a quit started before this player, ignored
//   end <how> [<pid>]             the song ended: finished (played to the
//                                 end), closed (window closed by hand), quit
//                                 <quit pid>, replaced <player pid>,
//                                 superseded <player pid> (a newer player was
//                                 already running; nothing was shown)
//
// A newline in a detail is written as "\n" so every event stays one line.
class EventLog {
public:
    static void write(const QByteArray& event, const QByteArray& details = {});
    static void write(const QByteArray& event, const QString& details) { write(event, details.toUtf8()); }
    static double nowMs();
};

} // namespace chartplay
