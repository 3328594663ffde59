#pragma once

#include "platform/WindowLister.h"

#include <cstdint>

struct xcb_connection_t;
struct xcb_get_property_reply_t;

namespace songrack {

// Lists top-level window titles over an X connection of its own, opened on
// $DISPLAY at the first scan, so it sees every client of the server also when
// the program's own windows are drawn offscreen, and no X error of a scan can
// reach the toolkit's event queue.
//
// Top level means: every child of each screen's root window (mapped or not,
// the only place of withdrawn and never-mapped windows), every window in the
// root's _NET_CLIENT_LIST (managed windows, which a reparenting window
// manager keeps inside its frames, iconified ones included), and the client
// inside each frame that list leaves out: the root child's child that
// carries WM_STATE. Some window managers keep no such list (Weston's, for
// XWayland) and then every frame is looked into; a frame that holds a listed
// client is not. A client is always reported by its own id, never its
// frame's, so its events and properties can be asked of it. A window's title
// is its _NET_WM_NAME (UTF-8), else its WM_NAME (taken as Latin-1); titles
// end at a NUL and are cut to 255 characters.
//
// A scan takes at most four round trips whatever the number of windows, each
// one's requests all sent before the first reply is read: the tree and client
// lists; every title and the parent of every listed client; WM_STATE and the
// children of the root children that neither are nor hold a listed client (a
// window manager's own windows, unmanaged ones, and every frame where there
// is no list); WM_STATE and the titles of those children. Opening the
// connection takes one more, for the atoms.
//
// titleOf() asks one window's two title properties: one round trip.
//
// Without an X server the list is empty; a lost connection is opened again
// at the next scan.
class XcbWindowLister : public WindowLister {
public:
    XcbWindowLister();
    ~XcbWindowLister() override;

    XcbWindowLister(const XcbWindowLister&) = delete;
    XcbWindowLister& operator=(const XcbWindowLister&) = delete;

    QList<TitledWindow> topLevelWindows() override;
    std::optional<QString> titleOf(WindowId id) override;

private:
    bool ensureConnection();
    QString titleFrom(xcb_get_property_reply_t* netName, xcb_get_property_reply_t* wmName) const;
    void disconnect();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t netWmName_ = 0;
    std::uint32_t utf8String_ = 0;
    std::uint32_t netClientList_ = 0;
    std::uint32_t wmState_ = 0;
};

} // namespace songrack
