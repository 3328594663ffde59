/*
 * Builds a crowded X desktop once and times how long XcbWindowLister takes to list top-level
 * window titles on it. ManyWindows makes 300 titled windows and waits for a window manager to
 * manage them. manyWindows() shares that one instance between both benchmarks. The first benchmark
 * reuses one lister, and so one open connection; the second makes a new lister for every scan.
 */
#include "platform/XcbWindowLister.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xcb.h>

// One scan of the end-of-song watch on a desktop with 300 top-level windows,
// each mapped (and so framed by the window manager, when one runs) and titled.

namespace {

constexpr int WindowCount = 300;

class ManyWindows {
public:
    ManyWindows()
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return;
        // xcb_connect returns a connection object even when it fails, so c_ is set either way;
        // ok() checks its error flag.
        c_ = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(c_))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_atom_t netWmName = atom("_NET_WM_NAME");
        xcb_atom_t utf8 = atom("UTF8_STRING");
        for (int i = 0; i < WindowCount; ++i) {
            xcb_window_t w = xcb_generate_id(c_);
            // Places 30 windows per row, 40 px apart, with rows 90 px apart; window 299 lands at x
            // = 29·40 = 1160, y = 9·90 = 810.
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, (i % 30) * 40, (i / 30) * 90, 120, 40, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            // Only window 150 gets the title "PLAY bench"; every other window is numbered.
            std::string title = i == WindowCount / 2 ? "PLAY bench" : "bench window " + std::to_string(i);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, netWmName, utf8, 8, title.size(), title.data());
            xcb_map_window(c_, w);
        }
        xcb_flush(c_);
        // Let the window manager frame them all, so the scan sees what it sees
        // on a real desktop.
        xcb_atom_t clientList = atom("_NET_CLIENT_LIST");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The _NET_CLIENT_LIST count includes every client on the display, not only these windows.
        // With no window manager the property stays empty, so this loop runs for the full 20 s.
        while (clientCount(screen->root, clientList) < WindowCount && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        managed_ = clientCount(screen->root, clientList);
    }
    ~ManyWindows()
    {
        if (c_)
            xcb_disconnect(c_);
    }

    bool ok() const { return c_ && !xcb_connection_has_error(c_); }
    int managed() const { return managed_; }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return a;
    }

    int clientCount(xcb_window_t root, xcb_atom_t clientList)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1u << 16), nullptr);
        // The property is read as 32-bit window ids, so the byte length divided by 4 is the window
        // count; up to 1<<16 ids are read.
        int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
        std::free(reply);
        return count;
    }

    xcb_connection_t* c_ = nullptr;
    int managed_ = 0;
};

ManyWindows* manyWindows()
{
    // Built on the first call only; the windows last until the program exits because the
    // connection is never closed before then.
    static ManyWindows windows;
    return windows.ok() ? &windows : nullptr;
}

void BM_WindowScan300(benchmark::State& state)
{
    ManyWindows* windows = manyWindows();
    if (!windows) {
        state.SkipWithError("no X server on DISPLAY");
        return;
    }
    songrack::XcbWindowLister lister;
    // This first call opens the connection outside the timed loop, so the loop times scans alone.
    QStringList titles = lister.topLevelTitles(); // opens the connection
    for (auto _ : state) {
        titles = lister.topLevelTitles();
        benchmark::DoNotOptimize(titles);
    }
    state.counters["titles"] = titles.size();
    state.counters["managed"] = windows->managed();
}
BENCHMARK(BM_WindowScan300)->Unit(benchmark::kMillisecond);

// The same with the connection opened for every scan, the cost of a lister
// that kept no connection.
void BM_WindowScan300FreshConnection(benchmark::State& state)
{
    if (!manyWindows()) {
        state.SkipWithError("no X server on DISPLAY");
        return;
    }
    // Each iteration constructs a new lister, so the time includes opening its connection.
    for (auto _ : state) {
        songrack::XcbWindowLister lister;
        benchmark::DoNotOptimize(lister.topLevelTitles());
    }
}
BENCHMARK(BM_WindowScan300FreshConnection)->Unit(benchmark::kMillisecond);

} // namespace
