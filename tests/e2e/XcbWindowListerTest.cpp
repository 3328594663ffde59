/*
 * Runs XcbWindowLister against a live X server on $DISPLAY, and skips when there is none.
 * TestWindows opens its own xcb connection to create, title, map, frame, iconify and destroy
 * windows, so the lister sees them as another client's. Each test then polls topLevelTitles,
 * topLevelWindows or titleOf until the expected titles appear or vanish. Every title carries the
 * test process id, so parallel runs on one display never match each other's windows. When a window
 * manager is running, the tests first wait for it to reparent windows into frames, and only then
 * assert.
 */
#include "platform/XcbWindowLister.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

using songrack::XcbWindowLister;

namespace {

// Windows made on a connection of the test's own, which the lister sees as
// another client, under whatever window manager runs on $DISPLAY.
class TestWindows {
public:
    // If the connection fails, construction stops early and screen_ and the atoms stay unset, so
    // every other member may be used only after ok() has returned true, as SetUp checks.
    TestWindows()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        // Uses the first screen in the setup's root list, and every window made here hangs off
        // that screen's root.
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        netWmName_ = atom("_NET_WM_NAME");
        utf8_ = atom("UTF8_STRING");
        wmChangeState_ = atom("WM_CHANGE_STATE");
        wmState_ = atom("WM_STATE");
        // An EWMH window manager sets _NET_SUPPORTING_WM_CHECK on the root to a window id.
        // firstWord yields 0 (XCB_WINDOW_NONE) when the property is absent, so no window manager
        // is assumed then.
        xcb_window_t check = windowProperty(screen_->root, atom("_NET_SUPPORTING_WM_CHECK"));
        hasWindowManager_ = check != XCB_WINDOW_NONE;
    }
    ~TestWindows()
    {
        if (c_)
            xcb_disconnect(c_);
    }

    // xcb_connect hands back a non-null connection even when it fails, so the error flag decides,
    // not only the pointer.
    bool ok() const { return c_ && !xcb_connection_has_error(c_); }
    bool hasWindowManager() const { return hasWindowManager_; }

    // netWmName / wmName: raw bytes of _NET_WM_NAME (UTF-8) and WM_NAME
    // (Latin-1); a null pointer leaves the property out.
    xcb_window_t create(const char* netWmName, const char* wmName, bool mapped)
    {
        // No attributes and no event mask, so the window is a plain 120x40 input-output child of
        // the root at (10,10).
        xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, 10, 10, 120, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        // Format 8 with length strlen stores the bytes without a terminating NUL, which is how X
        // string properties are held.
        if (netWmName)
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, netWmName_, utf8_, 8,
                                static_cast<uint32_t>(std::strlen(netWmName)), netWmName);
        if (wmName)
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                static_cast<uint32_t>(std::strlen(wmName)), wmName);
        if (mapped)
            xcb_map_window(c_, w);
        // Flushed so the requests leave for the server. create does no round trip, so a caller
        // that scans at once calls sync() afterwards.
        xcb_flush(c_);
        return w;
    }

    // A frame as a window manager that keeps no _NET_CLIENT_LIST makes one:
    // a root child (override-redirect, so the running window manager leaves
    // it alone) holding the client, which carries WM_STATE, beside a
    // decoration that carries a title but no WM_STATE.
    struct Framed {
        xcb_window_t frame = 0, client = 0, decoration = 0;
    };
    Framed createFramed(const char* clientTitle, const char* decorationTitle)
    {
        Framed f;
        f.frame = xcb_generate_id(c_);
        // Override-redirect is set at creation, so the running window manager neither reparents
        // nor decorates this window.
        const uint32_t overrideRedirect = 1;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, f.frame, screen_->root, 10, 10, 140, 60, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        f.client = child(f.frame, clientTitle);
        // WM_STATE is {state, icon window}: 1 is the ICCCM NormalState, with no icon window.
        const uint32_t normalState[] = {1, XCB_WINDOW_NONE};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, f.client, wmState_, wmState_, 32, 2, normalState);
        f.decoration = child(f.frame, decorationTitle);
        // The children are mapped first and then the frame, so all three become viewable together.
        xcb_map_subwindows(c_, f.frame);
        xcb_map_window(c_, f.frame);
        xcb_flush(c_);
        // The round trip guarantees the server has handled every request above before the caller
        // scans.
        sync();
        return f;
    }

    void destroy(xcb_window_t w)
    {
        xcb_destroy_window(c_, w);
        xcb_flush(c_);
        // The round trip guarantees the destroy has happened on the server before the caller's
        // next scan, which the closing and frame tests rely on.
        sync();
    }

    // Waits until the window manager has put the window into a frame.
    bool waitReparented(xcb_window_t w)
    {
        // A window the manager takes over gets the frame as its parent instead of the root. This
        // polls for up to 10 s and pumps Qt events meanwhile.
        return QTest::qWaitFor([&] { return parentOf(w) != screen_->root; }, 10000);
    }

    // Asks the window manager to iconify the window, as a minimise button does.
    bool iconify(xcb_window_t w)
    {
        // ICCCM WM_CHANGE_STATE client message. It is sent to the root with substructure redirect
        // and notify so that the window manager receives it.
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = wmChangeState_;
        event.data.data32[0] = 3; // IconicState
        xcb_send_event(c_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c_);
        // Success is read back from the window's own WM_STATE, polled for up to 10 s. It stays
        // false when no window manager handles the request.
        return QTest::qWaitFor([&] { return wmState(w) == 3; }, 10000);
    }

    // The child is created unmapped, and createFramed maps it through xcb_map_subwindows. Unlike
    // in create, title must not be null here.
    xcb_window_t child(xcb_window_t parent, const char* title)
    {
        xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, parent, 0, 20, 140, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, 0, nullptr);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, netWmName_, utf8_, 8,
                            static_cast<uint32_t>(std::strlen(title)), title);
        return w;
    }

    xcb_window_t parentOf(xcb_window_t w)
    {
        // A failed query, as for a destroyed window, gives a null reply, which is reported as
        // XCB_WINDOW_NONE. xcb allocates the reply, so it is freed here.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        xcb_window_t parent = tree ? tree->parent : XCB_WINDOW_NONE;
        std::free(tree);
        return parent;
    }

    // GetInputFocus is a cheap request that has a reply. Waiting for that reply means the server
    // has processed every earlier request on this connection.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    // only_if_exists is 0, so the server creates the atom if it does not know it yet. A failed
    // request gives XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return a;
    }

    // Reads the first 32-bit item (offset 0, length 1) of a property of the given type. It returns
    // 0 when there is no reply, the format is not 32, or fewer than 4 bytes came back.
    uint32_t firstWord(xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1), nullptr);
        uint32_t value = 0;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&value, xcb_get_property_value(reply), 4);
        std::free(reply);
        return value;
    }

    xcb_window_t windowProperty(xcb_window_t w, xcb_atom_t property) { return firstWord(w, property, XCB_ATOM_WINDOW); }
    uint32_t wmState(xcb_window_t w) { return firstWord(w, wmState_, wmState_); }

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t netWmName_ = 0;
    xcb_atom_t utf8_ = 0;
    xcb_atom_t wmChangeState_ = 0;
    xcb_atom_t wmState_ = 0;
    bool hasWindowManager_ = false;
};

// Each test gets a fresh connection and a fresh lister. Windows created on the connection go away
// when it closes at teardown.
class XcbWindowListerOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips rather than fails, so the suite still passes on machines without a display.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY";
        if (!windows.ok())
            GTEST_SKIP() << "no X server on DISPLAY";
    }

    // A title no other test run on the same display can have.
    static QByteArray unique(const char* title) { return QByteArray(title) + " #" + QByteArray::number(getpid()); }

    // Declared before lister, so it is constructed first and destroyed last.
    TestWindows windows;
    XcbWindowLister lister;
};

} // namespace

// Covers a managed window, an unmapped one, an iconified one, lower case, a leading space and
// another process's window; each must be listed exactly once.
TEST_F(XcbWindowListerOnDisplay, ListsEveryTopLevelWindowOfEveryClientByTitle)
{
    QByteArray managed = unique("PLAY \xe2\x99\xaa \xe6\x9b\xb2 managed"); // UTF-8: "PLAY ♪ 曲 managed"
    QByteArray unmapped = unique("PLAY caf\xe9 unmapped");                 // Latin-1 é
    QByteArray iconified = unique("PLAY iconified");
    QByteArray lower = unique("play lower case");
    QByteArray blank = unique(" PLAY after a blank");
    QByteArray foreign = unique("PLAY from another process");

    // Both properties are set. The check below that "old-style fallback" never appears shows that
    // _NET_WM_NAME is preferred.
    xcb_window_t managedWindow = windows.create(managed.constData(), "old-style fallback", true);
    windows.create(nullptr, unmapped.constData(), false);
    xcb_window_t iconifiedWindow = windows.create(iconified.constData(), nullptr, true);
    windows.create(lower.constData(), nullptr, true);
    windows.create(nullptr, blank.constData(), false);
    windows.create(nullptr, nullptr, true); // no title at all
    windows.create("", "", false);          // empty titles

    // xmessage is a separate process and X client, and its window is matched by the -title it was
    // given.
    QProcess xmessage;
    xmessage.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QString::fromUtf8(foreign), QStringLiteral("hello")});
    if (!xmessage.waitForStarted())
        ADD_FAILURE() << "xmessage could not be started";

    // Without a window manager nothing is reparented or iconified, and the test still checks plain
    // root children.
    if (windows.hasWindowManager()) {
        // The point of the test: managed windows sit inside frames.
        EXPECT_TRUE(windows.waitReparented(managedWindow));
        EXPECT_TRUE(windows.waitReparented(iconifiedWindow));
        EXPECT_TRUE(windows.iconify(iconifiedWindow));
    }

    QStringList expected{QString::fromUtf8(managed), QString::fromLatin1(unmapped), QString::fromUtf8(iconified),
                         QString::fromUtf8(lower), QString::fromUtf8(blank), QString::fromUtf8(foreign)};
    QStringList titles;
    // Polled because xmessage's window and the window manager's reparenting arrive asynchronously.
    // titles keeps the last scan for the failure message.
    bool allThere = QTest::qWaitFor(
        [&] {
            titles = lister.topLevelTitles();
            for (const QString& title : expected)
                if (!titles.contains(title))
                    return false;
            return true;
        },
        10000);
    EXPECT_TRUE(allThere) << "listed: " << titles.join(QStringLiteral(" | ")).toStdString();
    for (const QString& title : expected)
        EXPECT_EQ(titles.count(title), 1) << title.toStdString() << " should be listed once";
    // Builds the managed title again from code points rather than bytes, which checks the UTF-8
    // decoding independently of fromUtf8.
    EXPECT_EQ(titles.count(QStringLiteral("PLAY \u266A \u66F2 managed #%1").arg(getpid())), 1);
    EXPECT_FALSE(titles.contains(QStringLiteral("old-style fallback"))) << "_NET_WM_NAME wins over WM_NAME";
    // Windows with no title or only empty titles must not show up as empty strings.
    EXPECT_FALSE(titles.contains(QString())) << "untitled windows are left out";

    xmessage.kill();
    xmessage.waitForFinished();
}

// The Latin-1 title is compared by its first 255 bytes, one byte per character. The UTF-8 title is
// cut after 255 QString characters, not bytes, and that point falls inside the run of three-byte
// characters.
TEST_F(XcbWindowListerOnDisplay, LongTitlesAreCutTo255Characters)
{
    QByteArray latin(300, 'L');
    latin.prepend(unique("PLAY latin "));
    QByteArray utf8 = unique("PLAY utf8 ");
    for (int i = 0; i < 300; ++i)
        utf8 += "\xe3\x81\x82"; // あ
    windows.create(nullptr, latin.constData(), false);
    windows.create(utf8.constData(), nullptr, false);
    // Both windows are unmapped and scanned only once, so this round trip makes sure they exist on
    // the server first.
    windows.sync();

    QStringList titles = lister.topLevelTitles();
    EXPECT_TRUE(titles.contains(QString::fromLatin1(latin.left(255))));
    EXPECT_TRUE(titles.contains(QString::fromUtf8(utf8).left(255)));
    // No listed title, from any client on the display, may be longer than 255 characters.
    for (const QString& title : titles)
        EXPECT_LE(title.size(), 255);
}

TEST_F(XcbWindowListerOnDisplay, ClosedWindowIsNoLongerListed)
{
    QString title = QString::fromUtf8(unique("PLAY closing"));
    xcb_window_t w = windows.create(title.toUtf8().constData(), nullptr, true);
    if (windows.hasWindowManager())
        EXPECT_TRUE(windows.waitReparented(w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lister.topLevelTitles().contains(title); }, 10000));
    // Asked alone, by the id a scan gave, the window answers with the same title.
    std::optional<songrack::WindowLister::WindowId> id;
    // Takes the id that the scan paired with the title, so titleOf is then tested on that id
    // alone.
    for (const songrack::WindowLister::TitledWindow& found : lister.topLevelWindows())
        if (found.title == title)
            id = found.id;
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(lister.titleOf(*id), std::optional<QString>(title));
    windows.destroy(w);
    // Polled because, although destroy waits for the server, a window manager may take a while to
    // drop its frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lister.topLevelTitles().contains(title); }, 10000));
    // Checked only after a scan shows the window gone, so the id names a window the server no
    // longer has.
    EXPECT_EQ(lister.titleOf(*id), std::nullopt) << "a window that is gone has no title";
}

TEST_F(XcbWindowListerOnDisplay, ScansWhileWindowsComeAndGo)
{
    // Windows destroyed between the list of windows and the title requests
    // answer with errors; the scan must shrug them off and go on working.
    QString survivor = QString::fromUtf8(unique("PLAY survivor"));
    // Left unmapped, so no window manager touches it, and it stays for the whole test.
    windows.create(survivor.toUtf8().constData(), nullptr, false);
    windows.sync();

    std::atomic<bool> stop{false};
    std::atomic<int> churned{0};
    std::thread churn([&] {
        TestWindows other; // a connection of its own: xcb connections are not shared here
        QByteArray title = unique("PLAY churn");
        // Each round creates 10 windows and then destroys them one by one, with a round trip after
        // each destroy, so windows vanish while scans are under way.
        while (!stop) {
            std::vector<xcb_window_t> created;
            for (int i = 0; i < 10; ++i)
                created.push_back(other.create(title.constData(), nullptr, false));
            for (xcb_window_t w : created)
                other.destroy(w);
            churned += 10;
        }
    });
    int scans = 0;
    // Runs at least 200 scans and until at least 200 windows have churned. The cap of 100000 scans
    // ends the loop if the churn thread stalls.
    while (scans < 200 || churned < 200) {
        QStringList titles = lister.topLevelTitles();
        ++scans;
        if (!titles.contains(survivor)) {
            ADD_FAILURE() << "scan " << scans << " lost a window that stayed";
            break;
        }
        if (scans > 100000)
            break;
    }
    stop = true;
    churn.join();
    // A last scan after the churn has stopped must still work and still find the survivor.
    EXPECT_TRUE(lister.topLevelTitles().contains(survivor));
}

// A window manager that keeps no _NET_CLIENT_LIST (or leaves a window out of
// it) still marks its clients with WM_STATE: the client inside a frame is
// found there, by its own id, and a titled window beside it without WM_STATE
// is no client.
TEST_F(XcbWindowListerOnDisplay, FindsTheClientInsideAFrameTheClientListLeavesOut)
{
    const QString client = QString::fromUtf8(unique("PLAY framed client"));
    const QString decoration = QString::fromUtf8(unique("PLAY frame decoration"));
    // createFramed waits for the server before returning, so one scan without polling is enough
    // here.
    const TestWindows::Framed framed = windows.createFramed(client.toUtf8().constData(), decoration.toUtf8().constData());

    QList<songrack::WindowLister::TitledWindow> found;
    for (const songrack::WindowLister::TitledWindow& w : lister.topLevelWindows())
        if (w.title == client || w.title == decoration)
            found.append(w);
    ASSERT_EQ(found.size(), 1) << "the client once, the decoration never";
    EXPECT_EQ(found[0].title, client);
    EXPECT_EQ(found[0].id, framed.client) << "the client's own id, not its frame's";
    EXPECT_EQ(lister.titleOf(found[0].id), std::optional<QString>(client));

    // Destroying the frame destroys its children too. destroy waits for the server, so the very
    // next scan must already miss the client.
    windows.destroy(framed.frame);
    EXPECT_FALSE(lister.topLevelTitles().contains(client));
}
