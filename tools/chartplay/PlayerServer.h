#pragma once

#include "PlayerSession.h"

#include <QObject>
#include <QSocketNotifier>

#include <map>
#include <memory>
#include <vector>

namespace chartplay {

// The running player's end of the session socket. Requests are one line:
// "quit <stamp>" or "replace <stamp>"; the stamp a client gives is used only
// when its process cannot be looked up. Answers: "ok" (this player ends; the
// connection is closed once its window is gone), "ignored" (a quit older than
// this player), "newer" (a replace by an older player).
class PlayerServer : public QObject {
    Q_OBJECT
public:
    PlayerServer(int listenFd, const ProcessStamp& self, QObject* parent = nullptr);
    ~PlayerServer() override;

    // Closes the connections answered "ok": their clients take that as the
    // sign that this player and its window are gone.
    void releaseAnswered();

signals:
    // how is "quit" or "replaced"; by is the requesting process.
    void endRequested(const QByteArray& how, long by);
    void quitIgnored(long by);

private:
    struct Connection {
        QByteArray received;
        std::unique_ptr<QSocketNotifier> notifier;
    };

    void acceptAll();
    void readFrom(int fd);
    void handle(int fd, const QByteArray& request);
    void forget(int fd);
    void drop(int fd);

    int listenFd_;
    ProcessStamp self_;
    std::unique_ptr<QSocketNotifier> listenNotifier_;
    std::map<int, Connection> connections_;
    std::vector<int> answered_;
};

} // namespace chartplay
