#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace songrack {

class MainWindow;
class PlaybackEngine;

// What the desktop's media controls are told about the song at the current
// position. Read from the window's song list file into a record of its own,
// never through the window's record buffer: the window shows the record it
// read last.
struct MprisTrack {
    bool valid = false;
    int recordIndex = -1; // 0-based record index in the list file
    QString title;
    QString artist;
    QString genre;
    QString url;

    bool operator==(const MprisTrack&) const = default;
    QVariantMap toMetadata() const;
};

// The main window's state as the media controls see it.
struct MprisSnapshot {
    bool playing = false;
    bool shuffle = false;
    bool loop = false;
    MprisTrack track;

    bool operator==(const MprisSnapshot&) const = default;
};

// Songrack on the session bus: desktop media keys, panel widgets and
// playerctl drive the playback engine, as the window's buttons do.
//
// Owns the name org.mpris.MediaPlayer2.songrack (or, when another Songrack
// already has it, org.mpris.MediaPlayer2.songrack.instance<pid>) and serves
// /org/mpris/MediaPlayer2 while it lives. Follows the window through its
// stateChanged signal and tells the bus what changed.
class MprisService : public QObject {
    Q_OBJECT

public:
    static inline const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString ServiceName = QStringLiteral("org.mpris.MediaPlayer2.songrack");
    static inline const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
    static inline const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

    explicit MprisService(MainWindow& window, QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);
    ~MprisService() override;

    // False when the object or every name could not be had; the program runs
    // on without media controls.
    bool isRegistered() const { return !serviceName_.isEmpty(); }
    QString serviceName() const { return serviceName_; }

    MprisSnapshot snapshot() const;
    MainWindow* window() const { return window_; }
    // What the media controls drive: the same engine as the window's buttons.
    PlaybackEngine* engine() const;

    // False while a modal dialog is up: then no button of the window can be
    // pressed either.
    bool acceptsCommands() const;

    // Reads the record at the window's current position (through the index
    // list while shuffled).
    MprisTrack currentTrack() const;

private:
    void scheduleRefresh();
    void refresh();

    QPointer<MainWindow> window_;
    QDBusConnection bus_;
    QString serviceName_;
    MprisSnapshot published_;
    bool refreshPending_ = false;
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    explicit MprisRootAdaptor(MprisService* service);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Songrack"); }
    QString desktopEntry() const { return QStringLiteral("songrack"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MprisService* service_;
};

// org.mpris.MediaPlayer2.Player. The player has no pause and no seeking:
// Pause stops, and the position is always 0.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canControl)
    Q_PROPERTY(bool CanGoPrevious READ canControl)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    explicit MprisPlayerAdaptor(MprisService* service);

    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString& status);
    bool shuffle() const;
    void setShuffle(bool on);
    QVariantMap metadata() const;
    double rate() const { return 1.0; }
    double volume() const { return 1.0; }
    qlonglong position() const { return 0; }
    bool canControl() const { return true; }
    bool canPause() const { return false; }
    bool canSeek() const { return false; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisService* service_;
};

// "Playing" / "Stopped", "Playlist" / "None": the texts the bus carries.
QString mprisPlaybackStatus(bool playing);
QString mprisLoopStatus(bool loop);

} // namespace songrack
