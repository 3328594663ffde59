/*
 * Tests XcbWindowEvents against windows of a second X client: OtherClient opens its own xcb
 * connection, makes a titled top-level, waits until the window manager has reparented and shown
 * it, then retitles, unmaps or destroys it. Each test watches such a window, makes changes and
 * counts the callbacks, pumping the Qt event loop with qWaitFor so the watcher can read its
 * events. Per these tests, watch returns the window's _NET_WM_PID, or 0 when the window has none
 * or is already gone.
 */
#include "platform/XcbWindowEvents.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <xcb/xcb.h>

using songrack::XcbWindowEvents;

namespace {

// A titled window of another client (a connection of the test's own),
// mapped and framed by the session's window manager.
class OtherClient {
public:
    OtherClient()
    {
        // A null display name means $DISPLAY. On failure the constructor returns early with
        // screen_ and the atoms unset, so ok() must be checked before any other call.
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        // Takes the first screen listed in the setup, whose root is the parent of every window
        // made here.
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        netWmName_ = atom("_NET_WM_NAME");
        netWmPid_ = atom("_NET_WM_PID");
        utf8_ = atom("UTF8_STRING");
    }
    ~OtherClient() { xcb_disconnect(c_); }
    bool ok() const { return !xcb_connection_has_error(c_); }

    xcb_window_t create(const char* title, std::uint32_t pid)
    {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, 10, 10, 120, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        setTitle(w, title);
        // A pid of 0 leaves _NET_WM_PID unset, which the second test needs.
        if (pid)
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, netWmPid_, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c_, w);
        // Flushes the map request before the wait, so the window manager can see it.
        sync();
        // Framing a mapped window unmaps it first, and the window manager
        // maps it afterwards: watch only once it is framed and shown.
        QTest::qWaitFor([&] { return parentOf(w) != screen_->root && viewable(w); }, 10000);
        return w;
    }
    void setTitle(xcb_window_t w, const char* title)
    {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, netWmName_, utf8_, 8,
                            static_cast<std::uint32_t>(std::strlen(title)), title);
        sync();
    }
    void setClass(xcb_window_t w)
    {
        // Four bytes, instance "a" and class "b": a change to some other property made just before
        // the real one, so a count of one shows it was not told.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 4, "a\0b");
        sync();
    }
    void unmap(xcb_window_t w)
    {
        xcb_unmap_window(c_, w);
        sync();
    }
    void destroy(xcb_window_t w)
    {
        xcb_destroy_window(c_, w);
        sync();
    }

private:
    std::uint32_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        // A failed intern yields atom 0.
        const std::uint32_t a = reply ? reply->atom : 0;
        std::free(reply);
        return a;
    }
    // A full round trip: its reply comes only after the server has handled every earlier request,
    // so each change has been applied when its method returns.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    bool viewable(xcb_window_t w)
    {
        auto* reply = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }
    xcb_window_t parentOf(xcb_window_t w)
    {
        auto* reply = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        // On error the parent is none, which also differs from the root, so create's wait then
        // rests on viewable alone.
        const xcb_window_t parent = reply ? reply->parent : XCB_WINDOW_NONE;
        std::free(reply);
        return parent;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::uint32_t netWmName_ = 0;
    std::uint32_t netWmPid_ = 0;
    std::uint32_t utf8_ = 0;
};

// Each way a PLAY window can stop being one is told; a change of another
// property is not (it comes first, so a count of one proves it).
TEST(XcbWindowEvents, TellsWhenTheWatchedWindowGoesIsHiddenOrRetitled)
{
    OtherClient other;
    ASSERT_TRUE(other.ok()) << "needs an X display";
    const struct {
        const char* name;
        std::function<void(OtherClient&, xcb_window_t)> change;
    } cases[] = {
        {"destroyed", [](OtherClient& o, xcb_window_t w) { o.destroy(w); }},
        {"unmapped", [](OtherClient& o, xcb_window_t w) { o.unmap(w); }},
        {"retitled", [](OtherClient& o, xcb_window_t w) { o.setTitle(w, "chartplay"); }},
    };
    XcbWindowEvents events;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const xcb_window_t w = other.create("PLAY song.bms", 4321);
        int calls = 0;
        EXPECT_EQ(events.watch(w, [&] { ++calls; }), 4321) << "the window's _NET_WM_PID";
        other.setClass(w);
        c.change(other, w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
        // A short wait so a second, late call would still be counted.
        QTest::qWait(50);
        EXPECT_EQ(calls, 1);
        // Unwatch before destroying, so the cleanup destroy is not told to a callback whose
        // counter ends with this iteration.
        events.unwatch();
        other.destroy(w);
    }
}

TEST(XcbWindowEvents, AWindowGoneBeforeTheWatchIsToldOnceAndAnUnwatchedOneNever)
{
    OtherClient other;
    ASSERT_TRUE(other.ok()) << "needs an X display";
    XcbWindowEvents events;

    const xcb_window_t gone = other.create("PLAY gone.bms", 0);
    other.destroy(gone);
    int goneCalls = 0;
    // Destroyed already, so no pid can be read, yet the callback must still fire.
    EXPECT_EQ(events.watch(gone, [&] { ++goneCalls; }), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return goneCalls > 0; }, 10000));

    const xcb_window_t left = other.create("PLAY left.bms", 0);
    int leftCalls = 0;
    EXPECT_EQ(events.watch(left, [&] { ++leftCalls; }), 0) << "a window without _NET_WM_PID";
    // Unwatched before the destroy, so leftCalls must stay 0.
    events.unwatch();
    other.destroy(left);
    // A watched window's change afterwards shows the event queue was read.
    const xcb_window_t watched = other.create("PLAY watched.bms", 0);
    int watchedCalls = 0;
    events.watch(watched, [&] { ++watchedCalls; });
    other.destroy(watched);
    // Once the destroy of watched is told, any event that left's destroy caused was read before
    // it, so leftCalls of 0 means it was never told.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watchedCalls > 0; }, 10000));
    EXPECT_EQ(leftCalls, 0);
    // The gone window was told exactly once, not again on later reads.
    EXPECT_EQ(goneCalls, 1);
}

} // namespace
