// Fills the desktop with top-level windows, as a busy desktop has, for the
// end-of-song watch's figures: N mapped, titled windows (none titled PLAY),
// framed by the window manager when one runs. Prints "ready N" once the
// window manager manages them all (or after 20 s), then stays until ended.
//
//   many_windows [N]   (300 by default)
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

int clientCount(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 1u << 16), nullptr);
    const int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
    std::free(reply);
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 300;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "many_windows: cannot open the X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t netWmName = internAtom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(c, "UTF8_STRING");
    const xcb_atom_t clientList = internAtom(c, "_NET_CLIENT_LIST");
    const int before = clientCount(c, screen->root, clientList);
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, (i % 30) * 40, (i / 30) * 90, 120, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const std::string title = "other window " + std::to_string(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmName, utf8, 8, title.size(), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(),
                            title.data());
        xcb_map_window(c, w);
    }
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const bool managed = internAtom(c, "_NET_SUPPORTING_WM_CHECK") != XCB_ATOM_NONE;
    while (managed && clientCount(c, screen->root, clientList) < before + count
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("ready %d\n", clientCount(c, screen->root, clientList) - before);
    std::fflush(stdout);
    // The windows live as long as the connection: wait to be ended.
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    for (;;)
        pause();
}
