#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>

class QProcess;
class QTimer;

namespace quorvel {

class DemoGuestCalls;
class DemoMediaRoom;

namespace testing {
struct GuestCall;
struct GuestCallTicket;
} // namespace testing

// The people of the demo's guest calls who sit at no computer of the demo, in the calls' media room as
// LiveKit SDK peers under Node (tests/conformance/livekit/rtc_node_peer.js), as the calling colleague is:
// - the guest who knocks on a member's guest call (Layla Mansour), once the member lets her in: she
//   joins with a tone and a test-pattern camera and greets the call in its chat;
// - the scripted host of a call a guest joins by PIN: when he lets the guest in, he comes into the room
//   the same way and welcomes the guest in the chat.
// Each answers the chat lines of the people at the demo's computers as the calling colleague does, says
// goodbye and leaves when a line says bye, and leaves on their own after a few minutes.
//
// QUORVEL_DEMO_TALK_FOR (seconds) sets how long they stay.
class DemoGuestCallPeers : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kStayFor{5};
    // Long enough for the client that was let in to be in the room too.
    static constexpr std::chrono::milliseconds kGreetAfter{5000};

    DemoGuestCallPeers(DemoGuestCalls& calls, const DemoMediaRoom& room, QString peerScript,
                       QObject* parent = nullptr);
    ~DemoGuestCallPeers() override;

    // What a peer says first: the knocking guest's greeting, or the host's welcome to `guestName`.
    static QString greeting(bool host, const QString& guestName);

private:
    struct Peer {
        QString identity;
        QString name;
        QProcess* process = nullptr;
        QTimer* stay = nullptr;
        QByteArray pending;
        int replies = 0;
        bool leaving = false;
    };

    void _onAdmitted(const testing::GuestCall& call, const testing::GuestCallTicket& ticket);
    // `identity` comes into the room (unless already there) and says `line` a moment later.
    void _enter(const QString& identity, const QString& name, const QString& line);
    void _say(const QString& identity, const QString& text);
    void _read(const QString& identity);
    void _onChat(const QString& identity, const QString& from, const QString& text);
    void _leave(const QString& identity);
    void _gone(const QString& identity);

    const DemoMediaRoom& _room;
    QString _script;
    std::chrono::milliseconds _stayFor;
    QHash<QString, Peer> _peers;
};

} // namespace quorvel
