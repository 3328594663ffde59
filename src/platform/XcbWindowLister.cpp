#include "platform/XcbWindowLister.h"

#include "platform/XcbConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unordered_set>
#include <vector>
#include <xcb/xcb.h>

namespace songrack {

namespace {

constexpr int MaxTitleLength = 255;

// Enough 32-bit units for 255 characters of UTF-8 (4 bytes each at most) and
// of Latin-1; whatever lies beyond is cut anyway.
constexpr std::uint32_t NetWmNameLongs = 256;
constexpr std::uint32_t WmNameLongs = 64;
// _NET_CLIENT_LIST holds one 32-bit id per managed window.
constexpr std::uint32_t ClientListLongs = 1u << 20;

template <typename T>
using Reply = XcbReply<T>;

// The text of an 8-bit property, up to its first NUL.
QByteArray propertyBytes(const xcb_get_property_reply_t* reply)
{
    if (!reply || reply->format != 8)
        return {};
    const char* data = static_cast<const char*>(xcb_get_property_value(reply));
    int length = xcb_get_property_value_length(reply);
    const void* nul = std::memchr(data, '\0', static_cast<size_t>(length));
    if (nul)
        length = static_cast<int>(static_cast<const char*>(nul) - data);
    return QByteArray(data, length);
}

QString cutTitle(QString title)
{
    if (title.size() <= MaxTitleLength)
        return title;
    int length = MaxTitleLength;
    if (title.at(length - 1).isHighSurrogate())
        --length; // never leave half a character behind
    title.truncate(length);
    return title;
}

} // namespace

XcbWindowLister::XcbWindowLister() = default;

XcbWindowLister::~XcbWindowLister()
{
    disconnect();
}

void XcbWindowLister::disconnect()
{
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
}

bool XcbWindowLister::ensureConnection()
{
    if (connection_ && !xcb_connection_has_error(connection_))
        return true;
    disconnect();

    std::vector<std::uint32_t> atoms;
    xcb_connection_t* connection =
        openPrivateConnection({"_NET_WM_NAME", "UTF8_STRING", "_NET_CLIENT_LIST", "WM_STATE"}, &atoms);
    if (!connection)
        return false;
    connection_ = connection;
    netWmName_ = atoms[0];
    utf8String_ = atoms[1];
    netClientList_ = atoms[2];
    wmState_ = atoms[3];
    return true;
}

// A window's title is its _NET_WM_NAME (UTF-8), else its WM_NAME.
QString XcbWindowLister::titleFrom(xcb_get_property_reply_t* netName, xcb_get_property_reply_t* wmName) const
{
    QString title;
    if (netName && netName->type == utf8String_)
        title = QString::fromUtf8(propertyBytes(netName));
    if (title.isEmpty() && wmName) {
        // WM_NAME is STRING (Latin-1) or COMPOUND_TEXT, whose plain Latin-1
        // part reads the same; some clients put UTF-8 there.
        QByteArray bytes = propertyBytes(wmName);
        title = wmName->type == utf8String_ ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }
    return cutTitle(title);
}

std::optional<QString> XcbWindowLister::titleOf(WindowId id)
{
    if (!ensureConnection())
        return std::nullopt;
    xcb_connection_t* c = connection_;
    const xcb_get_property_cookie_t netCookie = xcb_get_property(c, 0, id, netWmName_, utf8String_, 0, NetWmNameLongs);
    const xcb_get_property_cookie_t wmCookie =
        xcb_get_property(c, 0, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, WmNameLongs);
    // A window that is gone answers with an error: null replies, error dropped.
    Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(c, netCookie, nullptr));
    Reply<xcb_get_property_reply_t> wmName(xcb_get_property_reply(c, wmCookie, nullptr));
    std::optional<QString> title;
    if (netName || wmName) {
        const QString text = titleFrom(netName.get(), wmName.get());
        if (!text.isEmpty())
            title = text;
    }
    if (xcb_connection_has_error(c))
        disconnect();
    return title;
}

QList<WindowLister::TitledWindow> XcbWindowLister::topLevelWindows()
{
    QList<TitledWindow> titles;
    if (!ensureConnection())
        return titles;
    xcb_connection_t* c = connection_;

    struct TitleRequests {
        xcb_get_property_cookie_t netWmName;
        xcb_get_property_cookie_t wmName;
    };
    auto requestTitle = [&](xcb_window_t w) {
        return TitleRequests{xcb_get_property(c, 0, w, netWmName_, utf8String_, 0, NetWmNameLongs),
                             xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, WmNameLongs)};
    };
    auto readTitle = [&](const TitleRequests& requests) {
        Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(c, requests.netWmName, nullptr));
        Reply<xcb_get_property_reply_t> wmName(xcb_get_property_reply(c, requests.wmName, nullptr));
        return titleFrom(netName.get(), wmName.get());
    };
    // Only whether WM_STATE is there: none of its value is asked for.
    auto requestWmState = [&](xcb_window_t w) { return xcb_get_property(c, 0, w, wmState_, wmState_, 0, 0); };
    auto hasWmState = [&](xcb_get_property_cookie_t cookie) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        return reply && reply->type == wmState_;
    };

    // Round trip 1: each screen's root children and client list.
    struct RootRequests {
        xcb_query_tree_cookie_t tree;
        xcb_get_property_cookie_t clients;
    };
    std::vector<RootRequests> rootRequests;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        xcb_window_t root = it.data->root;
        rootRequests.push_back({xcb_query_tree(c, root),
                                xcb_get_property(c, 0, root, netClientList_, XCB_ATOM_WINDOW, 0,
                                                 ClientListLongs)});
    }

    std::vector<xcb_window_t> windows;
    std::vector<xcb_window_t> rootChildren;
    std::vector<xcb_window_t> listedClients;
    std::unordered_set<xcb_window_t> seen;
    auto add = [&](xcb_window_t w) {
        if (w != XCB_WINDOW_NONE && seen.insert(w).second)
            windows.push_back(w);
    };
    for (const RootRequests& requests : rootRequests) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, requests.tree, nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            int count = xcb_query_tree_children_length(tree.get());
            for (int i = 0; i < count; ++i) {
                add(children[i]);
                rootChildren.push_back(children[i]);
            }
        }
        Reply<xcb_get_property_reply_t> clients(xcb_get_property_reply(c, requests.clients, nullptr));
        if (clients && clients->type == XCB_ATOM_WINDOW && clients->format == 32) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
            int count = xcb_get_property_value_length(clients.get()) / 4;
            for (int i = 0; i < count; ++i) {
                add(ids[i]);
                listedClients.push_back(ids[i]);
            }
        }
    }

    // Round trip 2: both title properties of every window, and the parent
    // of every client in _NET_CLIENT_LIST (its frame, under a reparenting
    // window manager), all sent before the first reply is read. A window may
    // vanish meanwhile: its replies are null, and the errors are dropped with
    // the null error pointer.
    std::vector<TitleRequests> titleRequests;
    titleRequests.reserve(windows.size());
    for (xcb_window_t w : windows)
        titleRequests.push_back(requestTitle(w));
    std::vector<xcb_query_tree_cookie_t> clientTrees;
    clientTrees.reserve(listedClients.size());
    for (xcb_window_t w : listedClients)
        clientTrees.push_back(xcb_query_tree(c, w));

    for (size_t i = 0; i < windows.size(); ++i) {
        const QString title = readTitle(titleRequests[i]);
        if (!title.isEmpty())
            titles.append({windows[i], title});
    }
    std::unordered_set<xcb_window_t> listedOrFramingListed(listedClients.begin(), listedClients.end());
    for (xcb_query_tree_cookie_t cookie : clientTrees) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
        if (tree)
            listedOrFramingListed.insert(tree->parent);
    }

    // Round trips 3 and 4, only for root children that neither are a listed
    // client nor hold one (the window manager keeps no list, or leaves them
    // out, or they are its own or unmanaged windows): one that does not carry
    // WM_STATE itself may be a frame, whose client is the child that does,
    // as ICCCM has it.
    struct Unlisted {
        xcb_window_t window;
        xcb_get_property_cookie_t wmState;
        xcb_query_tree_cookie_t tree;
    };
    std::vector<Unlisted> unlisted;
    for (xcb_window_t w : rootChildren)
        if (listedOrFramingListed.count(w) == 0)
            unlisted.push_back({w, requestWmState(w), xcb_query_tree(c, w)});
    std::vector<xcb_window_t> candidates;
    for (const Unlisted& u : unlisted) {
        const bool isClient = hasWmState(u.wmState);
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, u.tree, nullptr));
        if (isClient || !tree)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        candidates.insert(candidates.end(), children, children + xcb_query_tree_children_length(tree.get()));
    }
    std::vector<std::pair<xcb_get_property_cookie_t, TitleRequests>> candidateRequests;
    candidateRequests.reserve(candidates.size());
    for (xcb_window_t w : candidates)
        candidateRequests.push_back({requestWmState(w), requestTitle(w)});
    for (size_t i = 0; i < candidates.size(); ++i) {
        const bool isClient = hasWmState(candidateRequests[i].first);
        const QString title = readTitle(candidateRequests[i].second);
        if (isClient && !title.isEmpty() && seen.insert(candidates[i]).second)
            titles.append({candidates[i], title});
    }

    if (xcb_connection_has_error(c))
        disconnect();
    return titles;
}

} // namespace songrack
