/*
 * Gives demo guest calls their scripted participants, running each one as a Node child process
 * that joins the media room with a minted token. An admission leads to _enter, which starts the
 * process and its stay timer; the child's output comes back through _read and _onChat, which
 * schedules a reply or has the peer leave. All later steps share _peers, keyed by identity, and
 * look the peer up again, because it may have gone while a timer was pending. _leave only begins
 * the departure; _gone drops the entry once the process has ended or could not start.
 */
#include "demo_guest_call_peers.h"

#include "demo_call_colleague.h"
#include "demo_guest_calls.h"
#include "demo_media_room.h"
#include "demo_room_peer.h"

#include "org_server/guest_calls.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr auto kGuestPeerChatTopic = "quorvel-call-chat";

// Unset, non-numeric or negative values give the fallback: "90" means 90 seconds, "-1" the
// fallback. Zero is accepted, and any stay shorter than kGreetAfter ends before the greeting,
// which _say then drops.
std::chrono::milliseconds guestPeersStay(std::chrono::milliseconds fallback)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QUORVEL_DEMO_TALK_FOR", &ok);
    return ok && seconds >= 0 ? std::chrono::seconds(seconds) : fallback;
}

} // namespace

DemoGuestCallPeers::DemoGuestCallPeers(DemoGuestCalls& calls, const DemoMediaRoom& room, QString peerScript,
                                       QObject* parent)
    : QObject(parent)
    , _room(room)
    , _script(std::move(peerScript))
    , _stayFor(guestPeersStay(kStayFor))
{
    calls.onAdmitted([this](const testing::GuestCall& call, const testing::GuestCallTicket& ticket) {
        // Told while the server answers a request: the peer starts once that is done.
        const testing::GuestCall admittedTo = call;
        // The parameters are references held only for the callback, so the deferred call works on
        // copies.
        const testing::GuestCallTicket admitted = ticket;
        QTimer::singleShot(0, this, [this, admittedTo, admitted] { _onAdmitted(admittedTo, admitted); });
    });
}

DemoGuestCallPeers::~DemoGuestCallPeers()
{
    // The processes are children of this object and would otherwise be deleted in ~QObject, after
    // _peers is already destroyed.
    for (Peer& peer : _peers) {
        if (peer.process)
            demo_room_peer::stop(*peer.process, this);
    }
}

QString DemoGuestCallPeers::greeting(bool host, const QString& guestName)
{
    if (host)
        return u"Welcome, %1! Glad you could join us."_s.arg(guestName.isEmpty() ? u"everyone"_s : guestName);
    return u"Hello from Gulf Advisory, thank you for having me."_s;
}

void DemoGuestCallPeers::_onAdmitted(const testing::GuestCall& call, const testing::GuestCallTicket& ticket)
{
    // Tested first, so the knocking guest never brings in the host as well. A ticket with id 7
    // joins as "guest_7".
    if (ticket.name == QLatin1StringView(DemoGuestCalls::kKnockingGuest)) {
        _enter(u"guest_"_s + ticket.id, ticket.name, greeting(false, {}));
        return;
    }
    // A guest let in by the demo's scripted host: the host is there to meet them.
    if (call.admitOnPoll)
        _enter(call.hostIdentity, call.hostName, greeting(true, ticket.name));
}

void DemoGuestCallPeers::_enter(const QString& identity, const QString& name, const QString& line)
{
    // A peer already present, such as a host admitting a second guest, keeps its process and its
    // running stay timer; only the new line is said.
    if (!_peers.contains(identity)) {
        const QJsonObject token = _room.mintCallColleague(identity, name);
        const QJsonObject options{
            {u"toneHz"_s, DemoCallColleague::kToneHz}, {u"camera"_s, true}, {u"greet"_s, false}};
        Peer& peer = _peers[identity];
        peer.identity = identity;
        peer.name = name;
        peer.process = new QProcess(this);
        // Standard output stays readable here for the peer's events, while its errors go straight
        // to the demo's own error stream.
        peer.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(peer.process, &QProcess::readyReadStandardOutput, this,
                [this, identity] { _read(identity); });
        connect(peer.process, &QProcess::finished, this, [this, identity] { _gone(identity); });
        connect(peer.process, &QProcess::errorOccurred, this, [this, identity](QProcess::ProcessError error) {
            // QProcess emits no finished signal when the start fails, so the entry is removed
            // here; a crash does emit it and is handled above.
            if (error == QProcess::FailedToStart) {
                std::fprintf(stderr, "quorvel-demo-server: a guest call's peer could not start node\n");
                _gone(identity);
            }
        });
        peer.stay = new QTimer(this);
        peer.stay->setSingleShot(true);
        connect(peer.stay, &QTimer::timeout, this, [this, identity] { _leave(identity); });
        peer.stay->start(_stayFor);
        // Starting comes last: a failure may be signalled from inside this call, and _gone then
        // erases the entry that peer refers to.
        peer.process->start(u"node"_s,
                            {_script, token.value(u"url"_s).toString(), token.value(u"token"_s).toString(),
                             QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))});
    }
    QTimer::singleShot(kGreetAfter, this, [this, identity, line] { _say(identity, line); });
}

void DemoGuestCallPeers::_say(const QString& identity, const QString& text)
{
    const auto found = _peers.find(identity);
    if (found == _peers.end() || !found->process || found->leaving)
        return;
    demo_room_peer::send(*found->process, QString::fromLatin1(kGuestPeerChatTopic),
                         DemoCallColleague::chatPacket(found->name, text));
}

void DemoGuestCallPeers::_read(const QString& identity)
{
    const auto found = _peers.find(identity);
    if (found == _peers.end() || !found->process)
        return;
    // pending is kept in the Peer, so what takeEvents leaves there carries over to the next read.
    for (const QJsonObject& event : demo_room_peer::takeEvents(*found->process, found->pending)) {
        if (event.value(u"event"_s).toString() == u"failed"_s)
            std::fprintf(stderr, "quorvel-demo-server: a guest call's peer failed: %s\n",
                         qPrintable(event.value(u"message"_s).toString()));
        if (const QString text = demo_room_peer::chatText(event); !text.isEmpty())
            _onChat(identity, event.value(u"identity"_s).toString(), text);
    }
}

void DemoGuestCallPeers::_onChat(const QString& identity, const QString& from, const QString& text)
{
    // The demo's own peers do not talk among themselves.
    const auto found = _peers.find(identity);
    if (found == _peers.end() || found->leaving || _peers.contains(from))
        return;
    const QString reply = DemoCallColleague::replyTo(text, found->replies++);
    // An empty reply is the signal to say goodbye and leave.
    if (reply.isEmpty()) {
        _leave(identity);
        return;
    }
    QTimer::singleShot(DemoCallColleague::kReplyAfter, this,
                       [this, identity, reply] { _say(identity, reply); });
}

void DemoGuestCallPeers::_leave(const QString& identity)
{
    const auto found = _peers.find(identity);
    if (found == _peers.end() || !found->process || found->leaving)
        return;
    // The goodbye must precede the flag, since _say refuses lines from a leaving peer.
    _say(identity, u"Talk soon. Bye!"_s);
    found->leaving = true;
    // The peer sends what it was given, then leaves the room.
    found->process->closeWriteChannel();
}

void DemoGuestCallPeers::_gone(const QString& identity)
{
    const auto found = _peers.find(identity);
    if (found == _peers.end())
        return;
    // The copy keeps the pointers usable after the erase. Deletion is deferred because this runs
    // inside a signal of that same process.
    const Peer peer = *found;
    _peers.erase(found);
    if (peer.stay)
        peer.stay->deleteLater();
    if (peer.process)
        peer.process->deleteLater();
}

} // namespace quorvel
