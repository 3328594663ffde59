#include "playback/PlaybackEngine.h"

#include "platform/Clock.h"
#include "platform/ExecutableKind.h"
#include "platform/ProcessLauncher.h"
#include "platform/WindowEvents.h"
#include "playback/PlayerCommand.h"
#include "playback/PlayerLocation.h"
#include "playback/PlayerWindowWatch.h"
#include "songlist/SongRecord.h"

#include <QFileInfo>
#include <QPointer>

namespace songrack {

namespace {
// The longest a play waits for the quit before it to end. A Windows
// player's first run makes Wine's prefix inside the quit command (15 to 20 s
// measured), and a play started before it ends would be closed by it: for a
// Windows player the wait is bounded by the start limit instead.
constexpr int QuitWaitLimitMs = 5000;

int quitWaitLimitMs(const QString& player)
{
    if (isWindowsProgram(classifyExecutableFile(playerFile(player)).kind))
        return static_cast<int>(LaunchWatch::StartLimitMs);
    return QuitWaitLimitMs;
}
} // namespace

PlaybackEngine::PlaybackEngine(ProcessLauncher& launcher, WindowLister& windows, WindowEvents& events,
                               Clock& clock, QString programDirectory, QObject* parent)
    : QObject(parent)
    , launcher_(launcher)
    , windows_(windows)
    , events_(events)
    , clock_(clock)
    , programDirectory_(std::move(programDirectory))
    , watchTimer_(new QTimer(this))
{
    watchTimer_->setInterval(TickMs);
    connect(watchTimer_, &QTimer::timeout, this, &PlaybackEngine::tick);
    startLookTimer_.setInterval(StartLookMs);
    connect(&startLookTimer_, &QTimer::timeout, this, &PlaybackEngine::lookForStartedPlayer);
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(SettleMs);
    connect(&settleTimer_, &QTimer::timeout, this, &PlaybackEngine::settled);
}

PlaybackEngine::~PlaybackEngine()
{
    clearWatch();
}

void PlaybackEngine::load(int songCount, RecordReader reader, QString listPath)
{
    queue_.load(songCount);
    readRecord_ = std::move(reader);
    listPath_ = std::move(listPath);
    pictureOption_ = QStringLiteral(" -a+");
    scoreOption_ = QStringLiteral(" -w+");
}

void PlaybackEngine::setPhase(Phase phase)
{
    phase_ = phase;
    emit phaseChanged(phase);
}

// ---------------------------------------------------------------- launching

bool PlaybackEngine::launchCurrentSong()
{
    // The quit ends whatever the player is doing; a failure here is told once,
    // by the play command below.
    const PlayerCommand quit = quitCommand(programDirectory_);
    const QString quitFailure = launcher_.start(quit.program, quit.arguments, ShowMinimized);
    if (!quitFailure.isEmpty())
        emit warning(QStringLiteral("%1: %2").arg(quit.program, quitFailure));

    const int position = queue_.position();
    emit songChosen(position);

    SongRecord record;
    if (!readRecord_ || !readRecord_(queue_.currentRecordIndex(), &record)) {
        // The file was cut short since loading: there is no chart to name,
        // and an empty command would only send the watch round and round.
        stopAfterFailure(tr("Cannot play song %1: %2 no longer holds its record (the file was cut short)")
                             .arg(position + 1)
                             .arg(listPath_));
        return false;
    }
    emit songLaunched(position);

    const PlayerCommand play = playCommand(programDirectory_, pictureOption_, scoreOption_, record.chartPath);
    if (!play.problem.isEmpty()) {
        stopAfterFailure(tr("Cannot play song %1: %2").arg(position + 1).arg(play.problem));
        return false;
    }
    playerCommand_ = play.toList();
    // Whatever was watched belongs to the song before.
    clearWatch();
    launchWatch_.launchRequested(clock_.nowMs());
    setPhase(Phase::Starting);

    // The play starts once the quit has ended: started together, a quit
    // that runs late (Wine starts waiting programs in any order) would close
    // the song that has just begun.
    const quint64 launch = ++launchNumber_;
    launchFailed_ = false;
    QPointer<PlaybackEngine> self(this);
    launcher_.afterLastStartEnds(quitWaitLimitMs(play.program), [self, launch, play] {
        if (self)
            self->startPlayCommand(launch, play);
    });
    return !launchFailed_;
}

void PlaybackEngine::startPlayCommand(quint64 launch, const PlayerCommand& play)
{
    // A later launch, or Stop, came while the quit was running.
    if (launch != launchNumber_)
        return;
    launchWatch_.launchStarted();
    const QString failure = launcher_.start(play.program, play.arguments, ShowNormal);
    if (failure.isEmpty()) {
        startLookTimer_.start();
        return;
    }
    launchFailed_ = true;
    QString text = cannotStartPlayer(play.program, failure);
    const QString file = playerFile(play.program);
    if (file.isEmpty() || !QFileInfo::exists(file))
        text += QStringLiteral(" (%1)").arg(missingPlayerHint(locatePlayer(programDirectory_)));
    stopAfterFailure(text);
    emit stateChanged();
}

void PlaybackEngine::stopAfterFailure(const QString& message)
{
    // Play stops here rather than racing through the list song after song;
    // a play still waiting for its quit is dropped with it.
    ++launchNumber_;
    playing_ = false;
    watchTimer_->stop();
    startLookTimer_.stop();
    clearWatch();
    setPhase(Phase::Stopped);
    emit failed(message);
}

// ---------------------------------------------------------------- intents

void PlaybackEngine::play()
{
    // Nothing to play before a list is in (a folder still being read at
    // start-up): the media controls can ask already.
    if (!readRecord_ || queue_.songCount() == 0)
        return;
    if (launchCurrentSong()) {
        playing_ = true;
        watchTimer_->start();
    }
    emit played();
    emit stateChanged();
}

void PlaybackEngine::stop()
{
    ++launchNumber_;
    queue_.rewind();
    playing_ = false;
    watchTimer_->stop();
    startLookTimer_.stop();
    clearWatch();
    sendQuit();
    setPhase(Phase::Stopped);
    emit stopped();
    emit stateChanged();
}

void PlaybackEngine::showMove()
{
    // A launch that fails stops play itself.
    if (playing_)
        launchCurrentSong();
    emit moved(queue_.position());
    emit stateChanged();
}

void PlaybackEngine::next()
{
    if (queue_.next() == PlayQueue::Step::EndOfList)
        stop();
    showMove();
}

void PlaybackEngine::previous()
{
    queue_.previous();
    showMove();
}

void PlaybackEngine::playAt(int position)
{
    queue_.setPosition(position);
    if (playing_)
        launchCurrentSong();
    emit stateChanged();
}

void PlaybackEngine::toggleLoop()
{
    queue_.toggleLoop();
    emit loopChanged(queue_.loop());
    emit stateChanged();
}

void PlaybackEngine::toggleShuffle()
{
    queue_.toggleShuffle();
    emit shuffleChanged(queue_.shuffle());
    emit stateChanged();
}

namespace {
bool flipOption(QString& option, const QString& off, const QString& on)
{
    const bool wasOff = option == off;
    option = wasOff ? on : off;
    return wasOff;
}
} // namespace

bool PlaybackEngine::togglePicture()
{
    return flipOption(pictureOption_, QStringLiteral(" -a-"), QStringLiteral(" -a+"));
}

bool PlaybackEngine::toggleScore()
{
    return flipOption(scoreOption_, QStringLiteral(" -w-"), QStringLiteral(" -w+"));
}

void PlaybackEngine::quitPlayer()
{
    // The window the quit closes is no song's end.
    clearWatch();
    // The close is never refused, not even when the player cannot be started.
    sendQuit();
}

void PlaybackEngine::sendQuit()
{
    const PlayerCommand quit = quitCommand(programDirectory_);
    playerCommand_ = quit.toList();
    const QString failure = launcher_.start(quit.program, quit.arguments, ShowNormal);
    if (!failure.isEmpty())
        emit warning(QStringLiteral("%1: %2").arg(quit.program, failure));
}

void PlaybackEngine::holdTicks()
{
    if (tickHolds_++ > 0)
        return;
    resumeWatch_ = watchTimer_->isActive();
    watchTimer_->stop();
    settleTimer_.stop();
}

void PlaybackEngine::resumeTicks()
{
    if (tickHolds_ == 0 || --tickHolds_ > 0)
        return;
    if (resumeWatch_ && playing_)
        watchTimer_->start();
    resumeWatch_ = false;
}

// ---------------------------------------------------------------- the watch

// Any top-level window whose title begins with PLAY. The window found last
// is asked first, alone: while a song plays, a look costs one small round
// trip instead of a scan of every window on the screen.
bool PlaybackEngine::playerWindowThere()
{
    if (playerWindow_) {
        const std::optional<QString> title = windows_.titleOf(*playerWindow_);
        if (title && isPlayerWindowTitle(*title))
            return true;
        forgetWindow();
    }
    for (const WindowLister::TitledWindow& w : windows_.topLevelWindows()) {
        if (isPlayerWindowTitle(w.title)) {
            followWindow(w.id);
            return true;
        }
    }
    return false;
}

void PlaybackEngine::followWindow(WindowLister::WindowId window)
{
    playerWindow_ = window;
    launcher_.cancelProcessWatch(processWatch_);
    processWatch_ = 0;
    processEnded_ = false;
    QPointer<PlaybackEngine> self(this);
    qint64 pid = events_.watch(window, [self] {
        if (self)
            self->windowChanged();
    });
    if (pid <= 0)
        pid = launcher_.lastStartedProcess();
    if (pid > 0) {
        processWatch_ = launcher_.watchProcessEnd(pid, [self] {
            if (self)
                self->processEnded();
        });
    }
}

void PlaybackEngine::forgetWindow()
{
    playerWindow_.reset();
    events_.unwatch();
}

void PlaybackEngine::clearWatch()
{
    forgetWindow();
    settleTimer_.stop();
    launcher_.cancelProcessWatch(processWatch_);
    processWatch_ = 0;
    processEnded_ = false;
}

// Between the watch's ticks, while a started player has not shown its window
// yet: a song shorter than a tick, or one closed at once, is then still
// counted as shown, and so as over once it is gone. These looks never move
// play on.
void PlaybackEngine::lookForStartedPlayer()
{
    if (!playing_ || !launchWatch_.awaitingWindow()) {
        startLookTimer_.stop();
        return;
    }
    if (!playerWindowThere())
        return;
    launchWatch_.windowSeen();
    startLookTimer_.stop();
    setPhase(Phase::Shown);
}

// The watched window went, was hidden or retitled.
void PlaybackEngine::windowChanged()
{
    if (!playing_ || tickHolds_ > 0 || playerWindowThere())
        return;
    if (processEnded_)
        tick();
    else if (!settleTimer_.isActive())
        settleTimer_.start();
}

void PlaybackEngine::processEnded()
{
    processWatch_ = 0;
    processEnded_ = true;
    // With its window gone already, the song is over now, not at the end
    // of the settle.
    if (playing_ && tickHolds_ == 0 && !playerWindow_ && settleTimer_.isActive()) {
        settleTimer_.stop();
        tick();
    }
}

void PlaybackEngine::settled()
{
    if (playing_ && tickHolds_ == 0)
        tick();
}

void PlaybackEngine::tick()
{
    settleTimer_.stop();
    const bool found = playerWindowThere();
    emit playerWindowLooked(found);

    switch (launchWatch_.tick(found, clock_.nowMs())) {
    case LaunchWatch::Verdict::Starting:
        break;
    case LaunchWatch::Verdict::Playing:
        startLookTimer_.stop();
        if (phase_ != Phase::Shown)
            setPhase(Phase::Shown);
        break;
    case LaunchWatch::Verdict::Over:
        next();
        break;
    case LaunchWatch::Verdict::NeverShown:
        stopAfterFailure(tr("The player %1 showed no PLAY window within %2 seconds of being "
                            "started, so play has stopped.")
                             .arg(playerCommand_.value(0))
                             .arg(LaunchWatch::StartLimitMs / 1000));
        emit stateChanged();
        break;
    }
}

} // namespace songrack
