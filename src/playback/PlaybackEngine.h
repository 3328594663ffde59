#pragma once

#include "playback/LaunchWatch.h"
#include "playback/PlayQueue.h"
#include "platform/WindowLister.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

namespace songrack {

class Clock;
class ProcessLauncher;
class WindowEvents;
struct PlayerCommand;
struct SongRecord;

// Plays the list: the play order, the player's commands (the quit first,
// then the play), its two option words, and the watch that moves on when a
// song is over. No widgets: the window turns clicks into the intents below
// and shows what the signals say; the media controls call the same intents.
//
// The end of a song is seen three ways. The PLAY window found is watched
// for events (destroyed, unmapped, retitled), and so is the process that
// shows it (its _NET_WM_PID, else the process last started): once no PLAY
// window is left and that process has ended, play moves on at once. When the
// process runs on without a PLAY window, play moves on after SettleMs, unless
// a PLAY window has come back meanwhile (a player that builds its window
// again mid-song). The tick every TickMs stays as the fallback for missed
// events and players started by someone else. Each way runs the tick's own
// decision, so one end moves play on once.
class PlaybackEngine : public QObject {
    Q_OBJECT

public:
    static constexpr int TickMs = 2500;
    // Quick looks for the window of a player that has just been started.
    static constexpr int StartLookMs = 100;
    // How long a running player may be without a PLAY window before its
    // song counts as over (bench/README.md: why this long).
    static constexpr int SettleMs = 200;

    enum class Phase {
        Stopped,  // not playing, or play stopped after a failure
        Starting, // a song was launched; its window has not been seen
        Shown,    // its window has been seen
    };

    // Reads the record at a 0-based index into *record, its chart path the
    // file to play (the list's SongListFile::chartPath); false when the song
    // list no longer holds it (the file was cut short since loading).
    using RecordReader = std::function<bool(int recordIndex, SongRecord* record)>;

    PlaybackEngine(ProcessLauncher& launcher, WindowLister& windows, WindowEvents& events, Clock& clock,
                   QString programDirectory, QObject* parent = nullptr);
    ~PlaybackEngine() override;

    // A list was loaded from listPath: the order starts again at its first
    // song, the options take their first words. Play goes on if it was on.
    void load(int songCount, RecordReader reader, QString listPath);

    // --- intents
    void play();
    void stop();
    void next();
    void previous();
    // Moves to a position in the play order; while playing, that song starts.
    void playAt(int position);
    void toggleLoop();
    void toggleShuffle();
    // Each flips an option word (" -a+" / " -a-", " -w+" / " -w-") and
    // returns whether it is now on. A running player is not told.
    bool togglePicture();
    bool toggleScore();
    // The program is ending: the player is told to quit.
    void quitPlayer();
    // The watch's tick: is the player's window still there?
    void tick();
    // Ticks wait while the list is being replaced: they would read from a
    // closed file. Holds nest; the last resume lets the ticks go on.
    void holdTicks();
    void resumeTicks();

    // --- state
    const PlayQueue& queue() const { return queue_; }
    bool playing() const { return playing_; }
    Phase phase() const { return phase_; }
    const QString& pictureOption() const { return pictureOption_; }
    const QString& scoreOption() const { return scoreOption_; }
    const QString& programDirectory() const { return programDirectory_; }
    // The play command of the last launch, or the quit command of the last
    // Stop or quit: program followed by its arguments.
    const QStringList& playerCommand() const { return playerCommand_; }
    QTimer* watchTimer() const { return watchTimer_; }
    bool settling() const { return settleTimer_.isActive(); }

signals:
    // A song is about to be started at this position of the play order.
    void songChosen(int position);
    // Its record has been read and its player is being started.
    void songLaunched(int position);
    // Play or Stop was carried out, for a button, a media key or the end of
    // the list.
    void played();
    void stopped();
    // After next, previous, or the end of a song: the position moved.
    void moved(int position);
    void phaseChanged(PlaybackEngine::Phase phase);
    // A tick (or an end seen by events) looked: is a PLAY window there?
    void playerWindowLooked(bool found);
    void loopChanged(bool loop);
    void shuffleChanged(bool shuffle);
    // Play has stopped because of this; the user is told.
    void failed(const QString& message);
    // A quit command could not be started: worth a line, not a dialog.
    void warning(const QString& message);
    // Playing, the position, shuffle or loop may have changed.
    void stateChanged();

private:
    bool launchCurrentSong();
    void startPlayCommand(quint64 launch, const PlayerCommand& play);
    void stopAfterFailure(const QString& message);
    void showMove();
    void sendQuit();
    void clearWatch();
    void setPhase(Phase phase);
    bool playerWindowThere();
    void lookForStartedPlayer();
    void followWindow(WindowLister::WindowId window);
    void forgetWindow();
    void windowChanged();
    void processEnded();
    void settled();

    ProcessLauncher& launcher_;
    WindowLister& windows_;
    WindowEvents& events_;
    Clock& clock_;
    const QString programDirectory_;
    RecordReader readRecord_;
    QString listPath_;
    PlayQueue queue_;
    bool playing_ = false;
    Phase phase_ = Phase::Stopped;
    QString pictureOption_ = QStringLiteral(" -a+");
    QString scoreOption_ = QStringLiteral(" -w+");
    QStringList playerCommand_;
    // Launches are numbered so a play that waited for its quit starts only
    // if nothing was launched or stopped meanwhile.
    quint64 launchNumber_ = 0;
    bool launchFailed_ = false;
    LaunchWatch launchWatch_;
    QTimer* watchTimer_ = nullptr;
    // Holds nest: a list opened while another is being read out of a folder.
    int tickHolds_ = 0;
    bool resumeWatch_ = false;
    QTimer startLookTimer_;
    QTimer settleTimer_;
    // The PLAY window the watch saw last, asked first at the next look, and
    // watched for events; the process that shows it, and whether it ended.
    std::optional<WindowLister::WindowId> playerWindow_;
    quint64 processWatch_ = 0;
    bool processEnded_ = false;
};

} // namespace songrack
