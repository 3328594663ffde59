// The desktop's media controls: the main window with fakes, its media player
// object on a private session bus, driven from a second connection the way a
// panel widget or playerctl drives it.

#include "app/MprisService.h"
#include "support/MainWindowHarness.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

// Readable failure messages for what comes over the bus.
QT_BEGIN_NAMESPACE
static void PrintTo(const QVariant& value, std::ostream* out);

// gtest finds PrintTo by argument-dependent lookup, so these overloads sit in Qt's namespace. The
// map and QVariant overloads call each other, which is why the QVariant one is declared ahead;
// each key is printed, then its value through that overload.
static void PrintTo(const QVariantMap& map, std::ostream* out)
{
    *out << '{';
    for (auto it = map.begin(); it != map.end(); ++it) {
        *out << (it == map.begin() ? "" : ", ") << it.key().toStdString() << ": ";
        PrintTo(it.value(), out);
    }
    *out << '}';
}

// Maps go back through the map overload; any other value prints as its type name and its toString
// text, e.g. bool(true).
static void PrintTo(const QVariant& value, std::ostream* out)
{
    if (value.userType() == QMetaType::QVariantMap)
        PrintTo(value.toMap(), out);
    else if (value.userType() == QMetaType::QStringList)
        PrintTo(value.toStringList(), out);
    else
        *out << value.typeName() << '(' << value.toString().toStdString() << ')';
}
QT_END_NAMESPACE

namespace songrack {
namespace {

// Launcher lines the tests expect: QuitMinimized comes before each play line, and QuitNormal is
// the line a stop gives.
const QString QuitMinimized = QStringLiteral("2 /opt/songrack/chartplay.exe -q");
const QString QuitNormal = QStringLiteral("1 /opt/songrack/chartplay.exe -q");
const QString Player = MprisService::PlayerInterface;
const QString Root = MprisService::RootInterface;
// Interface that carries the Get, GetAll and Set methods and the PropertiesChanged signal.
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// What arrives over the bus, with the bus's own wrappers taken off: nested
// dictionaries as QVariantMap, object paths as their text.
QVariant plain(const QVariant& value)
{
    // A variant nested in a variant is unwrapped recursively until a plain value remains.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    // A string-to-variant dictionary arrives still marshalled as a QDBusArgument. It is
    // demarshalled and each value made plain in turn, so nested maps compare equal to QVariantMaps
    // built by the tests; any other signature is returned as it came.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("a{sv}")) {
            QVariantMap map = qdbus_cast<QVariantMap>(argument);
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = plain(it.value());
            return map;
        }
    }
    return value;
}

// A result that is not a map gives an empty map through toMap.
QVariantMap plainMap(const QVariant& value)
{
    return plain(value).toMap();
}

// A session bus of the test's own: a dbus-daemon under QProcess, ended with
// the test.
class PrivateBus {
public:
    // The private bus needs dbus-daemon on the PATH; SetUp skips the test when it is not found.
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

    // Empty when the bus is up, otherwise what went wrong.
    QString start()
    {
        const QString daemonProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        daemon_.setProgram(daemonProgram);
        // --nofork keeps the daemon the child this QProcess ends. --print-address=1 writes the
        // address to standard output for the read below. The socket is made in the temporary
        // directory owned by this object.
        daemon_.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                               QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:tmpdir=%1").arg(dir_.path()) });
        // Its complaints (it cannot raise its file limit when not root) are
        // kept for a failure message.
        daemon_.start();
        if (!daemon_.waitForStarted(5000))
            return daemon_.errorString();
        // Waits up to five seconds per read until a whole line is buffered; a timeout returns the
        // daemon's standard error as the failure.
        while (!daemon_.canReadLine()) {
            if (!daemon_.waitForReadyRead(5000))
                return QStringLiteral("dbus-daemon gave no address: ") + QString::fromLocal8Bit(daemon_.readAllStandardError());
        }
        // This trimmed line is the address both connections in SetUp dial.
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        return address_.isEmpty() ? QStringLiteral("dbus-daemon gave an empty address") : QString();
    }

    // Asks the daemon to end, kills it if it is still running after five seconds, then waits
    // briefly for it to finish.
    ~PrivateBus()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
        daemon_.waitForFinished(1000);
    }

    QString address() const { return address_; }

private:
    // Declared first, so it is destroyed last, after the destructor body has ended the daemon
    // whose socket lives in it.
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

} // namespace

// Every PropertiesChanged of the player object, as the client saw it.
class ChangeRecorder : public QObject {
    Q_OBJECT

public:
    struct Change {
        QString interface;
        QVariantMap properties;
    };
    // Filled by onPropertiesChanged and emptied by MprisTest::takeChanges.
    QList<Change> changes;

public Q_SLOTS:
    // Argument 0 of PropertiesChanged is the interface name and argument 1 the changed-properties
    // dictionary, made plain here. value() gives an empty variant for a missing argument, and
    // further arguments are not kept.
    void onPropertiesChanged(const QDBusMessage& message)
    {
        const QVariantList args = message.arguments();
        changes.append({ args.value(0).toString(), plainMap(args.value(1)) });
    }
};

namespace {

// Each test gets its own daemon and two named connections to it: the service is registered on one,
// and the client calls and listens on the other. A test calls startWith before any bus call so
// that service_ exists.
class MprisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateBus::available())
            GTEST_SKIP() << "no dbus-daemon to run a private session bus";
        const QString failure = bus_.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        // The counter gives each test new connection names, because connectToBus with a name still
        // registered would hand back the old connection.
        static int serial = 0;
        ++serial;
        serviceConnection_ = QStringLiteral("mpris-service-%1").arg(serial);
        clientConnection_ = QStringLiteral("mpris-client-%1").arg(serial);
        serviceBus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus_.address(), serviceConnection_));
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus_.address(), clientConnection_));
        ASSERT_TRUE(serviceBus_->isConnected()) << serviceBus_->lastError().message().toStdString();
        ASSERT_TRUE(client_->isConnected()) << client_->lastError().message().toStdString();
        // Subscribes to PropertiesChanged from any sender at the player's object path before the
        // service exists, so changes sent from its first reply on are recorded.
        ASSERT_TRUE(client_->connect(QString(), MprisService::ObjectPath, Properties,
                                     QStringLiteral("PropertiesChanged"), &recorder_,
                                     SLOT(onPropertiesChanged(QDBusMessage))));
    }

    void TearDown() override
    {
        // The service is destroyed while its connection object still exists, then both connection
        // objects, and only then are the names dropped from Qt's registry.
        service_.reset();
        serviceBus_.reset();
        client_.reset();
        QDBusConnection::disconnectFromBus(serviceConnection_);
        QDBusConnection::disconnectFromBus(clientConnection_);
    }

    void startWith(const ListFixture& list)
    {
        ASSERT_EQ(h.startWith(list), std::nullopt);
        // The service is created only once the window is up, and it is handed the service
        // connection.
        service_ = std::make_unique<MprisService>(h.w(), *serviceBus_);
        ASSERT_TRUE(service_->isRegistered());
        ASSERT_EQ(service_->serviceName(), MprisService::ServiceName);
        // Start lines from start-up are taken away, so each test checks only what its own calls
        // start.
        h.takeStartLines();
    }

    // A call from the client, answered by the program's event loop; the
    // signals the program sent before its answer have been delivered when
    // this returns.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(MprisService::ServiceName, MprisService::ObjectPath,
                                                              interface, method);
        message.setArguments(arguments);
        // Sent asynchronously with a ten-second timeout; qWaitFor keeps this thread's event loop
        // running, and that loop lets the service answer, for up to fifteen seconds.
        QDBusPendingCall pending = client_->asyncCall(message, 10000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 15000)) << method.toStdString();
        // One more pass delivers messages already received, such as PropertiesChanged sent before
        // the reply, to recorder_.
        QCoreApplication::processEvents();
        const QDBusMessage reply = pending.reply();
        // An error reply fails the test with its message, but it is still returned.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply;
    }

    QVariant get(const QString& interface, const QString& name)
    {
        return plain(call(Properties, QStringLiteral("Get"), { interface, name }).arguments().value(0));
    }

    QVariantMap getAll(const QString& interface)
    {
        return plainMap(call(Properties, QStringLiteral("GetAll"), { interface }).arguments().value(0));
    }

    void set(const QString& name, const QVariant& value)
    {
        // Set takes the new value wrapped as a D-Bus variant; these tests only write Player
        // properties.
        call(Properties, QStringLiteral("Set"), { Player, name, QVariant::fromValue(QDBusVariant(value)) });
    }

    // Lets every change the program has to tell reach the client: a property
    // read is answered after the program's pending work.
    void settle() { get(Player, QStringLiteral("PlaybackStatus")); }

    // The Player properties changed since the last take, later values winning;
    // one entry per signal in signalCount.
    QVariantMap takeChanges(int* signalCount = nullptr)
    {
        // Settles first, so every PropertiesChanged sent before the read's reply is in recorder_.
        // insert then lets a later signal's value for a key replace an earlier one.
        settle();
        QVariantMap merged;
        for (const ChangeRecorder::Change& c : recorder_.changes) {
            EXPECT_EQ(c.interface, Player);
            merged.insert(c.properties);
        }
        if (signalCount)
            *signalCount = int(recorder_.changes.size());
        recorder_.changes.clear();
        return merged;
    }

    // The numbered list's relative chart path, read against the list's folder.
    QString chartOf(int n) const { return h.pathOf(QStringLiteral("charts/song%1.bms").arg(n)); }
    // Expected launcher line to play song n: the player program, its switches and the chart's full
    // path.
    QString playLine(int n) const { return QStringLiteral("1 /opt/songrack/chartplay.exe -p -s -a+ -w+ ") + chartOf(n); }

    QVariantMap metadataOf(int recordIndex, const QString& title, const QString& chartPath,
                                  const QString& artist = QStringLiteral("Artist"),
                                  const QString& genre = QStringLiteral("Genre"))
    {
        QVariantMap m {
            { QStringLiteral("mpris:trackid"), QStringLiteral("/org/songrack/track/%1").arg(recordIndex) },
            { QStringLiteral("xesam:title"), title },
            { QStringLiteral("xesam:artist"), artist.isEmpty() ? QStringList {} : QStringList { artist } },
            { QStringLiteral("xesam:genre"), genre.isEmpty() ? QStringList {} : QStringList { genre } },
        };
        if (!chartPath.isEmpty())
            m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(QDir(h.dir.path()).absoluteFilePath(chartPath))
                                                      .toString(QUrl::FullyEncoded));
        return m;
    }

    QVariantMap songMetadata(int n)
    {
        // Song n of a numbered list is record n - 1: song 2 has trackid /org/songrack/track/1.
        return metadataOf(n - 1, QStringLiteral("Song %1").arg(n), QStringLiteral("charts/song%1.bms").arg(n));
    }

    MainWindow& w() { return h.w(); }

    // Members are destroyed in reverse order: service_ first, then the harness, recorder, both
    // connections, and the bus daemon last.
    PrivateBus bus_;
    QString serviceConnection_, clientConnection_;
    std::unique_ptr<QDBusConnection> serviceBus_;
    std::unique_ptr<QDBusConnection> client_;
    ChangeRecorder recorder_;
    MainWindowHarness h;
    std::unique_ptr<MprisService> service_;
};

TEST_F(MprisTest, AnswersAsAPlayerThatCanNeitherPauseNorSeek)
{
    startWith(ListFixture::numbered(3));

    const QVariantMap root = getAll(Root);
    EXPECT_EQ(root.value("Identity"), QStringLiteral("Songrack"));
    EXPECT_EQ(root.value("DesktopEntry"), QStringLiteral("songrack"));
    EXPECT_EQ(root.value("CanQuit"), true);
    EXPECT_EQ(root.value("CanRaise"), true);
    EXPECT_EQ(root.value("HasTrackList"), false);
    EXPECT_EQ(root.value("SupportedUriSchemes"), QStringList {});
    EXPECT_EQ(root.value("SupportedMimeTypes"), QStringList {});

    const QVariantMap player = getAll(Player);
    EXPECT_EQ(player.value("PlaybackStatus"), QStringLiteral("Stopped"));
    EXPECT_EQ(player.value("LoopStatus"), QStringLiteral("Playlist")) << "LOOP is on at start-up";
    EXPECT_EQ(player.value("Shuffle"), false);
    // getAll already made the values plain, so toMap compares Metadata directly with the first
    // song's.
    EXPECT_EQ(player.value("Metadata").toMap(), songMetadata(1));
    for (const char* yes : { "CanGoNext", "CanGoPrevious", "CanPlay", "CanControl" })
        EXPECT_EQ(player.value(yes), true) << yes;
    for (const char* no : { "CanPause", "CanSeek" })
        EXPECT_EQ(player.value(no), false) << no;
    EXPECT_EQ(player.value("Position"), qlonglong(0));
    EXPECT_EQ(player.value("Rate"), 1.0);

    // Seeking and opening files are not the player's: nothing happens.
    call(Player, QStringLiteral("Seek"), { qlonglong(5000000) });
    // Even with the first song's trackid and position 0 as valid arguments, SetPosition must do
    // nothing.
    call(Player, QStringLiteral("SetPosition"),
         { QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/songrack/track/0"))), qlonglong(0) });
    call(Player, QStringLiteral("OpenUri"), { QStringLiteral("file:///tmp/x.bms") });
    EXPECT_TRUE(h.launcher.starts.isEmpty());
    // None of these three calls may start anything or send a PropertiesChanged.
    EXPECT_TRUE(takeChanges().isEmpty());
}

// Each method runs the button's handler; the launcher sees exactly what the
// button would start, and the properties follow.
TEST_F(MprisTest, MethodsRunTheButtonsHandlers)
{
    startWith(ListFixture::numbered(3));
    // Each step names a Player method, the lines it must start, and the status and song
    // afterwards. lastStatus and lastSong carry the step before, so the expected changes hold only
    // what differs.
    const struct Step {
        const char* method;
        QStringList starts;
        const char* status; // PlaybackStatus afterwards
        int song;           // Metadata afterwards
    } steps[] = {
        { "Pause", {}, "Stopped", 1 },                                    // stopped: nothing to pause
        { "Play", { QuitMinimized, playLine(1) }, "Playing", 1 },
        { "Play", {}, "Playing", 1 },                                     // playing: left alone
        { "Next", { QuitMinimized, playLine(2) }, "Playing", 2 },
        { "Next", { QuitMinimized, playLine(3) }, "Playing", 3 },
        { "Previous", { QuitMinimized, playLine(2) }, "Playing", 2 },
        { "PlayPause", { QuitNormal }, "Stopped", 1 },                    // Stop goes back to the first row
        { "PlayPause", { QuitMinimized, playLine(1) }, "Playing", 1 },
        { "Pause", { QuitNormal }, "Stopped", 1 },                        // no pause: the song stops
        { "Stop", { QuitNormal }, "Stopped", 1 },                         // the quit even when stopped
        { "Next", {}, "Stopped", 2 },                                     // stopped: moves only
        { "Play", { QuitMinimized, playLine(2) }, "Playing", 2 },
        { "Stop", { QuitNormal }, "Stopped", 1 },
    };
    QString lastStatus = QStringLiteral("Stopped");
    int lastSong = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.method) + " to song " + std::to_string(s.song));
        call(Player, QString::fromLatin1(s.method));
        EXPECT_EQ(h.takeStartLines(), s.starts);
        EXPECT_EQ(get(Player, QStringLiteral("PlaybackStatus")), QString::fromLatin1(s.status));
        EXPECT_EQ(plainMap(get(Player, QStringLiteral("Metadata"))), songMetadata(s.song));

        // Only what changed is told, once.
        const QVariantMap changed = takeChanges();
        // From Play (Playing, song 1) to Next (Playing, song 2), only Metadata for song 2 is
        // expected.
        QVariantMap expected;
        if (lastStatus != QLatin1String(s.status))
            expected.insert(QStringLiteral("PlaybackStatus"), QString::fromLatin1(s.status));
        if (lastSong != s.song)
            expected.insert(QStringLiteral("Metadata"), songMetadata(s.song));
        EXPECT_EQ(changed, expected);
        lastStatus = QString::fromLatin1(s.status);
        lastSong = s.song;
    }
}

TEST_F(MprisTest, MethodsFollowTheFocusRuleOfTheButtons)
{
    startWith(ListFixture::numbered(3));
    MainWindowHarness::activate(&w());
    // The focus is put on songList before each call and must be on indexList after it.
    for (const char* method : { "Play", "Next", "Previous", "Stop", "PlayPause" }) {
        w().ui().songList->setFocus();
        call(Player, QString::fromLatin1(method));
        EXPECT_EQ(QApplication::focusWidget(), w().ui().indexList) << method;
    }
}

TEST_F(MprisTest, NextPastTheEndWithLoopOffStopsAndTellsItOnce)
{
    startWith(ListFixture::numbered(2));
    set(QStringLiteral("LoopStatus"), QStringLiteral("None"));
    call(Player, QStringLiteral("Play"));
    call(Player, QStringLiteral("Next"));
    // Clears the changes and start lines so far, so only what the final Next brings is checked.
    takeChanges();
    h.takeStartLines();

    call(Player, QStringLiteral("Next")); // wraps: Stop runs inside Next
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitNormal });
    int messages = 0;
    const QVariantMap changed = takeChanges(&messages);
    // takeChanges counts signals: the stop run inside Next must not send one of its own.
    EXPECT_EQ(messages, 1) << "one press, one message, whatever the handler runs inside";
    EXPECT_EQ(changed, (QVariantMap { { "PlaybackStatus", QStringLiteral("Stopped") },
                                      { "Metadata", songMetadata(1) } }));
}

// The window's own switches are mirrored; writes run the switch's handler
// only when the state has to change.
TEST_F(MprisTest, ShuffleAndLoopStatusMirrorTheSwitchesBothWays)
{
    startWith(ListFixture::numbered(5));

    // Clicks made in the window reach the client as LoopStatus changes.
    w().ui().loopButton->click(); // LOOP off by hand
    EXPECT_EQ(takeChanges(), (QVariantMap { { "LoopStatus", QStringLiteral("None") } }));
    w().ui().loopButton->click();
    EXPECT_EQ(takeChanges(), (QVariantMap { { "LoopStatus", QStringLiteral("Playlist") } }));

    // Each write gives the property, the value, the shuffle and loop flags expected afterwards,
    // and whether a PropertiesChanged for it is expected. Writing the current value, or Track,
    // changes nothing and sends nothing.
    const struct Write {
        const char* property;
        QVariant value;
        int shuffle, loop; // flags afterwards
        bool tells;
    } writes[] = {
        { "LoopStatus", QStringLiteral("Playlist"), 0, 1, false }, // already
        { "LoopStatus", QStringLiteral("None"), 0, 0, true },
        { "LoopStatus", QStringLiteral("None"), 0, 0, false },
        { "LoopStatus", QStringLiteral("Track"), 0, 0, false },    // no single-song repeat
        { "LoopStatus", QStringLiteral("Playlist"), 0, 1, true },
        { "Shuffle", false, 0, 1, false },
        { "Shuffle", true, 1, 1, true },
        { "Shuffle", true, 1, 1, false },                          // a second RANDOM would switch it off
        { "Shuffle", false, 0, 1, true },
    };
    for (const Write& wr : writes) {
        SCOPED_TRACE(std::string(wr.property) + " = " + wr.value.toString().toStdString());
        // When nothing should change, the index list's rows must stay as they were.
        const QStringList rowsBefore = h.indexRows();
        set(QString::fromLatin1(wr.property), wr.value);
        EXPECT_EQ(h.engine().queue().shuffle(), wr.shuffle);
        EXPECT_EQ(h.engine().queue().loop(), wr.loop);
        // The back colours follow the flags: bright when on, darker when off.
        EXPECT_EQ(backColour(w().ui().loopButton), wr.loop ? QColor(0, 255, 0) : QColor(0, 128, 0));
        EXPECT_EQ(backColour(w().ui().shuffleButton), wr.shuffle ? QColor(255, 0, 255) : QColor(128, 0, 128));
        if (!wr.tells)
            EXPECT_EQ(h.indexRows(), rowsBefore) << "the list was rebuilt for nothing";
        const QVariantMap changed = takeChanges();
        EXPECT_EQ(changed.contains(QString::fromLatin1(wr.property)), wr.tells);
        if (wr.tells)
            EXPECT_EQ(changed.value(QString::fromLatin1(wr.property)), wr.value);
        // Read back, LoopStatus is Playlist or None from the loop flag, and Shuffle is the shuffle
        // flag as a bool.
        EXPECT_EQ(get(Player, QString::fromLatin1(wr.property)), wr.property == std::string("LoopStatus")
                                                                      ? QVariant(wr.loop ? "Playlist" : "None")
                                                                      : QVariant(bool(wr.shuffle)));
    }
    EXPECT_TRUE(h.launcher.starts.isEmpty());
}

TEST_F(MprisTest, ShuffledMetadataFollowsTheIndexList)
{
    startWith(ListFixture::numbered(8));
    w().ui().shuffleButton->click(); // RANDOM by hand
    // Each row's text is a zero-based record index, so the song there is the text plus one: text 4
    // is song 5.
    const QStringList order = h.indexRows();
    ASSERT_EQ(order.size(), 8);
    const auto expectSongAt = [&](int position) {
        const int n = order[position].toInt() + 1;
        EXPECT_EQ(plainMap(get(Player, QStringLiteral("Metadata"))), songMetadata(n)) << "position " << position;
        return n;
    };
    QVariantMap changed = takeChanges();
    EXPECT_EQ(changed.value("Shuffle"), true);
    expectSongAt(0);

    call(Player, QStringLiteral("Play"));
    // Next moves to position 1 of the shuffled order; the song there must be both the told
    // Metadata and the last chart started.
    const int second = [&] {
        call(Player, QStringLiteral("Next"));
        return expectSongAt(1);
    }();
    EXPECT_EQ(h.takeStartLines().last(), playLine(second)) << "what is told is what plays";
    EXPECT_EQ(takeChanges().value("Metadata").toMap(), songMetadata(second));
}

// The title-bar restore shows the record read last: looking at the current
// song must not read it into the window's record buffer.
TEST_F(MprisTest, MetadataLeavesTheWindowsRecordBufferAlone)
{
    startWith(ListFixture::numbered(3));
    call(Player, QStringLiteral("Play"));
    call(Player, QStringLiteral("Next"));
    call(Player, QStringLiteral("Next"));
    // After two Nexts the window's last read record is song 3; atEnd is kept to compare the list
    // file's read position afterwards.
    ASSERT_EQ(h.state().lastRecord.title.trimmed(), QStringLiteral("Song 3"));
    const bool atEnd = h.state().songListFile.atEnd();

    call(Player, QStringLiteral("Stop")); // back to the first row, nothing read
    EXPECT_EQ(takeChanges().value("Metadata").toMap(), songMetadata(1));
    EXPECT_EQ(plainMap(get(Player, QStringLiteral("Metadata"))), songMetadata(1));
    getAll(Player);
    // Stop, Get and GetAll must leave both the last record and the file's position as they were.
    EXPECT_EQ(h.state().lastRecord.title.trimmed(), QStringLiteral("Song 3"));
    EXPECT_EQ(h.state().songListFile.atEnd(), atEnd);
}

TEST_F(MprisTest, MetadataFieldsAreTrimmedAndTheChartPathIsAFileUrl)
{
    ListFixture list;
    // Titles padded with spaces, and a chart path with a space and a #, test trimming and URL
    // encoding. The third record is expected with empty artist and genre lists and no url.
    list.add(FixtureRecord::song(QStringLiteral("  Lead  "), QStringLiteral("/music/my chart #1.bms")));
    list.add(FixtureRecord::song(QStringLiteral("春の終わりに"), QStringLiteral("charts/haru.bms"))
                 .artist(QStringLiteral("山田 花子"))
                 .genre(QStringLiteral("バラード")));
    list.add(FixtureRecord::song(QStringLiteral("No names")).artist(QString()).genre(QString()));
    const QVariantMap expected[] = {
        metadataOf(0, QStringLiteral("Lead"), QStringLiteral("/music/my chart #1.bms")),
        metadataOf(1, QStringLiteral("春の終わりに"), QStringLiteral("charts/haru.bms"), QStringLiteral("山田 花子"),
                   QStringLiteral("バラード")),
        metadataOf(2, QStringLiteral("No names"), QString(), QString(), QString()),
    };
    startWith(list);
    EXPECT_EQ(expected[0].value("xesam:url"), QStringLiteral("file:///music/my%20chart%20%231.bms"));

    // The window keeps its list file open: a list removed meanwhile still answers.
    ASSERT_TRUE(QFile::remove(h.pathOf(QStringLiteral("list.spq"))));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plainMap(get(Player, QStringLiteral("Metadata"))), expected[i]) << "record " << i;
        // Next steps to the following record for the next round.
        call(Player, QStringLiteral("Next"));
    }
}

TEST_F(MprisTest, QuitClosesTheWindowWithTheQuitCommandAndRaiseShowsIt)
{
    startWith(ListFixture::numbered(2));
    w().hide();
    // Raise must show the hidden window and not ask for an end.
    call(Root, QStringLiteral("Raise"));
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(h.endRequests.isEmpty());

    call(Root, QStringLiteral("Quit"));
    // The end request may come after the reply, so the test waits up to ten seconds for it. Then
    // exactly one request, with 0, and the quit line are expected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.endRequests.isEmpty(); }, 10000));
    EXPECT_EQ(h.endRequests, QList<int> { 0 });
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitNormal });
}

// While a dialog waits for an answer no button can be pressed; neither can a
// media key run one.
TEST_F(MprisTest, NothingRunsWhileADialogWaits)
{
    startWith(ListFixture::numbered(3));
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    // With an application-modal dialog up, these calls, the property writes and Quit all get
    // replies. They must start nothing, leave position 0, shuffle off and loop on, and request no
    // end.
    for (const char* method : { "Play", "Next", "PlayPause", "Stop" })
        call(Player, QString::fromLatin1(method));
    set(QStringLiteral("Shuffle"), true);
    set(QStringLiteral("LoopStatus"), QStringLiteral("None"));
    call(Root, QStringLiteral("Quit"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.launcher.starts.isEmpty());
    EXPECT_EQ(h.engine().queue().position(), 0);
    EXPECT_FALSE(h.engine().queue().shuffle());
    EXPECT_TRUE(h.engine().queue().loop());
    EXPECT_TRUE(h.endRequests.isEmpty());

    dialog.close();
    // Once the dialog is closed, the same Play starts the first song as usual.
    call(Player, QStringLiteral("Play"));
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(1) }));
}

TEST_F(MprisTest, ASecondSongrackTakesAnInstanceNameAndNamesGoWithTheService)
{
    startWith(ListFixture::numbered(1));
    const QString secondConnection = serviceConnection_ + QStringLiteral("-second");
    {
        QDBusConnection otherBus = QDBusConnection::connectToBus(bus_.address(), secondConnection);
        MprisService second(w(), otherBus);
        // With the usual name taken, a second service on another connection registers a name
        // ending in instance and this process's id.
        EXPECT_EQ(second.serviceName(),
                  QStringLiteral("org.mpris.MediaPlayer2.songrack.instance%1").arg(QCoreApplication::applicationPid()));
        EXPECT_TRUE(client_->interface()->isServiceRegistered(second.serviceName()).value());
    }
    // Leaving the block destroys the second service and its connection object; the name is then
    // dropped from Qt's registry.
    QDBusConnection::disconnectFromBus(secondConnection);

    service_.reset();
    // Destroying the first service frees the usual name on the bus.
    EXPECT_FALSE(client_->interface()->isServiceRegistered(MprisService::ServiceName).value());

    // No bus: nothing registered, nothing else changes.
    MprisService offline(w(), QDBusConnection(QStringLiteral("mpris-no-such-connection")));
    EXPECT_FALSE(offline.isRegistered());
    EXPECT_EQ(offline.snapshot().track.title, QStringLiteral("Song 1"));
}

} // namespace
} // namespace songrack

#include "MprisTest.moc"
