#include "app/MprisService.h"

#include "app/MainWindow.h"
#include "songlist/SongListFile.h"
#include "songlist/SongRecord.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDir>
#include <QListWidget>
#include <QTimer>
#include <QUrl>

namespace songrack {
namespace {

const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// chartPath is the file the list names (SongListFile::chartPath); one still
// relative (a list in memory made so) names the file where the player is
// started, in the program's own working folder.
QString fileUrl(const QString& chartPath)
{
    const QString path = trimTrailingSpaces(chartPath);
    if (path.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)).toString(QUrl::FullyEncoded);
}

QStringList oneOrNone(const QString& text)
{
    return text.isEmpty() ? QStringList {} : QStringList { text };
}

} // namespace

QString mprisPlaybackStatus(bool playing)
{
    return playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QString mprisLoopStatus(bool loop)
{
    return loop ? QStringLiteral("Playlist") : QStringLiteral("None");
}

QVariantMap MprisTrack::toMetadata() const
{
    if (!valid)
        return { { QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(NoTrack)) } };
    QVariantMap map {
        { QStringLiteral("mpris:trackid"),
          QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/songrack/track/%1").arg(recordIndex))) },
        { QStringLiteral("xesam:title"), title },
        { QStringLiteral("xesam:artist"), oneOrNone(artist) },
        { QStringLiteral("xesam:genre"), oneOrNone(genre) },
    };
    if (!url.isEmpty())
        map.insert(QStringLiteral("xesam:url"), url);
    return map;
}

// ---------------------------------------------------------------- service

MprisService::MprisService(MainWindow& window, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , window_(&window)
    , bus_(std::move(bus))
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(&window, &MainWindow::stateChanged, this, &MprisService::scheduleRefresh);
    published_ = snapshot();

    if (!bus_.isConnected() || !bus_.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return;
    // A second Songrack takes an instance name, as media players do, so both
    // can be driven.
    const QString instanceName = ServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    for (const QString& name : { ServiceName, instanceName }) {
        if (bus_.registerService(name)) {
            serviceName_ = name;
            break;
        }
    }
    if (serviceName_.isEmpty())
        bus_.unregisterObject(ObjectPath);
}

MprisService::~MprisService()
{
    if (serviceName_.isEmpty())
        return;
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(ObjectPath);
}

PlaybackEngine* MprisService::engine() const
{
    return window_ ? &window_->engine() : nullptr;
}

bool MprisService::acceptsCommands() const
{
    return window_ && !QApplication::activeModalWidget();
}

MprisTrack MprisService::currentTrack() const
{
    MprisTrack track;
    if (!window_)
        return track;
    const MainState& s = window_->state();
    const PlayQueue& queue = window_->engine().queue();
    if (queue.songCount() <= 0)
        return track;

    // The same record as a launch: through the shuffled order while shuffled.
    const int recordNumber = queue.currentRecordIndex() + 1;
    if (recordNumber < 1)
        return track;

    // The file the window plays from, into a record of our own: the window
    // shows the record it read last, and its reader's end-of-file state
    // must stay as the window left it.
    SongRecord record;
    if (!s.songListFile.peek(recordNumber, &record))
        return track;

    track.valid = true;
    track.recordIndex = recordNumber - 1;
    track.title = trimSpaces(record.title);
    track.artist = trimSpaces(record.artist);
    track.genre = trimSpaces(record.genre);
    track.url = fileUrl(s.songListFile.chartPath(recordNumber));
    return track;
}

MprisSnapshot MprisService::snapshot() const
{
    MprisSnapshot now;
    if (!window_)
        return now;
    const PlaybackEngine& engine = window_->engine();
    now.playing = engine.playing();
    now.shuffle = engine.queue().shuffle();
    now.loop = engine.queue().loop();
    now.track = currentTrack();
    return now;
}

void MprisService::scheduleRefresh()
{
    // A handler can run others (Next at the end runs Stop): one look once
    // they are all done.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPending_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void MprisService::refresh()
{
    const MprisSnapshot now = snapshot();
    QVariantMap changed;
    if (now.playing != published_.playing)
        changed.insert(QStringLiteral("PlaybackStatus"), mprisPlaybackStatus(now.playing));
    if (now.shuffle != published_.shuffle)
        changed.insert(QStringLiteral("Shuffle"), now.shuffle);
    if (now.loop != published_.loop)
        changed.insert(QStringLiteral("LoopStatus"), mprisLoopStatus(now.loop));
    if (now.track != published_.track)
        changed.insert(QStringLiteral("Metadata"), now.track.toMetadata());
    published_ = now;
    if (changed.isEmpty() || serviceName_.isEmpty())
        return;

    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, PropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    signal << PlayerInterface << changed << QStringList {};
    bus_.send(signal);
}

// ---------------------------------------------------------------- org.mpris.MediaPlayer2

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service)
    , service_(service)
{
}

void MprisRootAdaptor::Raise()
{
    // With a dialog up, the dialog is what the person has to answer.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    MainWindow* w = service_->window();
    if (!w)
        return;
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void MprisRootAdaptor::Quit()
{
    if (!service_->acceptsCommands())
        return;
    // Closed once the reply is on its way: the close ends the program.
    QTimer::singleShot(0, service_->window(), [w = QPointer<MainWindow>(service_->window())] {
        if (w)
            w->close();
    });
}

// ---------------------------------------------------------------- org.mpris.MediaPlayer2.Player

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service)
    , service_(service)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return mprisPlaybackStatus(service_->window() && service_->engine()->playing());
}

QString MprisPlayerAdaptor::loopStatus() const
{
    return mprisLoopStatus(service_->window() && service_->engine()->queue().loop());
}

void MprisPlayerAdaptor::setLoopStatus(const QString& status)
{
    // The loop switch covers the whole list; a single track cannot repeat.
    if (!service_->acceptsCommands())
        return;
    if (status != QLatin1String("Playlist") && status != QLatin1String("None"))
        return;
    PlaybackEngine* e = service_->engine();
    if ((status == QLatin1String("Playlist")) != e->queue().loop())
        e->toggleLoop();
}

bool MprisPlayerAdaptor::shuffle() const
{
    return service_->window() && service_->engine()->queue().shuffle();
}

void MprisPlayerAdaptor::setShuffle(bool on)
{
    if (!service_->acceptsCommands())
        return;
    PlaybackEngine* e = service_->engine();
    if (on != e->queue().shuffle())
        e->toggleShuffle();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return service_->currentTrack().toMetadata();
}

void MprisPlayerAdaptor::Next()
{
    if (service_->acceptsCommands())
        service_->engine()->next();
}

void MprisPlayerAdaptor::Previous()
{
    if (service_->acceptsCommands())
        service_->engine()->previous();
}

void MprisPlayerAdaptor::Pause()
{
    // No pause in the player: the song stops.
    if (service_->acceptsCommands() && service_->engine()->playing())
        service_->engine()->stop();
}

void MprisPlayerAdaptor::PlayPause()
{
    if (!service_->acceptsCommands())
        return;
    PlaybackEngine* e = service_->engine();
    if (e->playing())
        e->stop();
    else
        e->play();
}

void MprisPlayerAdaptor::Stop()
{
    if (service_->acceptsCommands())
        service_->engine()->stop();
}

void MprisPlayerAdaptor::Play()
{
    // Play on the button restarts the song; a media key's Play leaves a
    // playing song alone.
    if (service_->acceptsCommands() && !service_->engine()->playing())
        service_->engine()->play();
}

void MprisPlayerAdaptor::Seek(qlonglong) {}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

void MprisPlayerAdaptor::OpenUri(const QString&) {}

} // namespace songrack
