#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace songrack {

// Replies of libxcb are malloc'ed: free them with their owner.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// A connection of our own to $DISPLAY with the named atoms interned. The
// connection is close-on-exec, so the players we start never inherit it.
// Null when there is no display, it cannot be reached, or an atom is missing.
xcb_connection_t* openPrivateConnection(const std::vector<const char*>& atomNames,
                                        std::vector<std::uint32_t>* atoms);

} // namespace songrack
