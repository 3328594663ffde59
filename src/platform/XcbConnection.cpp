/*
 * Opens a second X connection of its own to the display named by DISPLAY and interns the given
 * atoms on it in one round trip. It returns null when DISPLAY is unset or empty, the connection
 * fails, or any atom comes back missing.
 */
#include "platform/XcbConnection.h"

#include <cstring>
#include <fcntl.h>
#include <xcb/xcb.h>

namespace songrack {

xcb_connection_t* openPrivateConnection(const std::vector<const char*>& atomNames,
                                        std::vector<std::uint32_t>* atoms)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return nullptr;
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // Close-on-exec keeps child processes from inheriting the X socket.
    const int fd = xcb_get_file_descriptor(connection);
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);

    // All requests first, then the replies: one round trip.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : atomNames)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    // On success atoms holds one entry per name, in the same order, so callers read them by index.
    atoms->clear();
    bool complete = true;
    for (xcb_intern_atom_cookie_t cookie : cookies) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
        atoms->push_back(reply ? reply->atom : XCB_ATOM_NONE);
        complete = complete && reply && reply->atom != XCB_ATOM_NONE;
    }
    // One missing atom fails the whole open.
    if (!complete) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

} // namespace songrack
