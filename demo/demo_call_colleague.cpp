/*
 * Plays the other party in demo calls through a node peer process in the call's media room. A
 * member's own call is answered after a delay by way of _onStarted and _answer, and a colleague's
 * call that a member accepts arrives through _onAnswered; both paths meet in _takePart, which sets
 * up the line, its peer and the talk timer. What the peer reports runs through _read to _onChat,
 * which replies or hangs up. Lines are keyed by call id, and delayed callbacks look the id up
 * again because the line may be gone by then. Only _gone removes a line.
 */
#include "demo_call_colleague.h"

#include "demo_media_room.h"
#include "demo_room_peer.h"

#include "org_server/call_switchboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr auto kCallChatTopic = "quorvel-call-chat";
constexpr auto kCallByeTopic = "quorvel-call-bye";

// Reads a wait in whole seconds from the environment: "3" gives 3000 ms and "0" no wait. An unset,
// non-numeric or negative value gives the fallback.
std::chrono::milliseconds demoCallWait(const char* variable, std::chrono::milliseconds fallback)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue(variable, &ok);
    if (ok && seconds >= 0)
        return std::chrono::seconds(seconds);
    return fallback;
}

bool demoIsMember(const QList<DemoUser>& users, const QString& userId)
{
    return std::any_of(users.cbegin(), users.cend(), [&](const DemoUser& u) { return u.id == userId; });
}

// A JSON string literal of `text`.
QByteArray demoJsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets and keeps the quoted, escaped string: ["hi"] is 6 bytes, and the
    // 4 bytes from position 1 are hi with its quotes.
    return array.mid(1, array.size() - 2);
}

} // namespace

DemoCallColleague::DemoCallColleague(CallSwitchboard& board, const QList<DemoUser>& users,
                                     const DemoMediaRoom& room, QString peerScript, QObject* parent)
    : QObject(parent)
    , _board(board)
    , _users(users)
    , _room(room)
    , _script(std::move(peerScript))
    , _answerAfter(demoCallWait("QUORVEL_DEMO_ANSWER_AFTER", kAnswerAfter))
    , _talkFor(demoCallWait("QUORVEL_DEMO_TALK_FOR", kTalkFor))
{
    connect(&_board, &CallSwitchboard::callStarted, this, &DemoCallColleague::_onStarted);
    connect(&_board, &CallSwitchboard::answered, this, &DemoCallColleague::_onAnswered);
    connect(&_board, &CallSwitchboard::callEnded, this, [this](const QString& callId) {
        // The member hung up: the colleague leaves the room as well.
        const auto line = _lines.find(callId);
        // Closing the channel only asks the peer to leave; the line stays until the process
        // finishes and _gone runs.
        if (line != _lines.end() && line->peer)
            line->peer->closeWriteChannel();
    });
}

DemoCallColleague::~DemoCallColleague()
{
    for (Line& line : _lines) {
        if (line.peer)
            demo_room_peer::stop(*line.peer, this);
    }
}

// Returns an empty string for a farewell, which _onChat takes as the sign to hang up.
QString DemoCallColleague::replyTo(const QString& text, int turn)
{
    // The word boundaries apply only to the English words, so "byes" is no farewell, while the
    // Arabic ones match anywhere in the text.
    static const QRegularExpression goodbye(
        u"\\b(bye|goodbye|hang up|hang-up|talk later)\\b|مع السلامة|وداع"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (goodbye.match(text).hasMatch())
        return {};
    static const QStringList replies{
        u"Yes, I can hear you clearly."_s,
        u"Agreed. Let's put it on Thursday's agenda."_s,
        u"I'll send the figures to our conversation after the call."_s,
        u"Good point. I'll check with Finance and come back to you."_s,
    };
    // Cycles through the four replies, so turn 5 gives index 1. A negative turn counts as 0, since
    // % can give a negative result in C++, which is no valid index.
    return replies.at(std::max(turn, 0) % replies.size());
}

QByteArray DemoCallColleague::chatPacket(const QString& name, const QString& text)
{
    return "{\"t\":\"chat\",\"name\":" + demoJsonString(name) + ",\"text\":" + demoJsonString(text) + "}";
}

void DemoCallColleague::_onStarted(const QString& callId)
{
    const std::optional<CallSwitchboard::Call> call = _board.call(callId);
    if (!call)
        return;
    // Only a member's call: the demo's colleagues ring members on their own as well.
    if (!demoIsMember(_users, call->callerId) || _lines.contains(callId))
        return;
    // Only the id is captured, as the call may be over when the timer fires; _answer fetches its
    // state afresh.
    QTimer::singleShot(_answerAfter, this, [this, callId] { _answer(callId); });
}

void DemoCallColleague::_answer(const QString& callId)
{
    const std::optional<CallSwitchboard::Call> call = _board.call(callId);
    if (!call || call->ended)
        return;
    // Only people outside the demo's user list are played here; a call that rings members alone is
    // left to them.
    QStringList colleagues;
    for (const QString& userId : call->ringing) {
        if (!demoIsMember(_users, userId))
            colleagues.append(userId);
    }
    if (colleagues.isEmpty())
        return;
    const std::optional<CallSwitchboard::Person> person = _board.person(colleagues.first());
    if (!person)
        return;
    // The others let it ring: a decline before the first one is in the room would end the call.
    _board.answerFor(callId, person->userId, u"Accept"_s);
    // If the Accept comes back as an answered signal, _onAnswered ignores it because the answering
    // id is not a member's, so the line is set up once, here.
    _takePart(callId, *person, call->video);
}

void DemoCallColleague::_onAnswered(const QString& callId, const QString& userId, const QString& answer)
{
    // A member takes a colleague's call: the colleague comes on the line.
    const std::optional<CallSwitchboard::Call> call = _board.call(callId);
    // The reverse of _answer: a member accepted and the caller is not a member. A call between two
    // members gets no colleague.
    if (answer != u"accepted"_s || !call || call->ended || _lines.contains(callId) ||
        !demoIsMember(_users, userId) || demoIsMember(_users, call->callerId))
        return;
    if (const std::optional<CallSwitchboard::Person> caller = _board.person(call->callerId))
        _takePart(callId, *caller, call->video);
}

void DemoCallColleague::_takePart(const QString& callId, const CallSwitchboard::Person& person, bool video)
{
    Line& line = _lines[callId];
    line.callId = callId;
    line.userId = person.userId;
    line.name = person.name;
    line.photo = person.photo;
    _join(line, person.email, video);
    // A call the member lets run ends on the colleague's side after a while.
    line.talk = new QTimer(this);
    line.talk->setSingleShot(true);
    connect(line.talk, &QTimer::timeout, this, [this, callId] { _hangUp(callId); });
    line.talk->start(_talkFor);
}

void DemoCallColleague::_join(Line& line, const QString& identity, bool video)
{
    const QJsonObject token = _room.mintCallColleague(identity, line.name, line.photo);
    const QJsonObject options{{u"toneHz"_s, kToneHz}, {u"camera"_s, video}, {u"greet"_s, false}};
    auto* peer = new QProcess(this);
    peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    line.peer = peer;
    const QString callId = line.callId;
    connect(peer, &QProcess::readyReadStandardOutput, this, [this, callId] { _read(callId); });
    connect(peer, &QProcess::finished, this, [this, callId] { _gone(callId); });
    // QProcess sends no finished signal when the program fails to start, so _gone has to be called
    // here. After a crash finished does come, so other errors are left to it.
    connect(peer, &QProcess::errorOccurred, this, [this, callId](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            std::fprintf(stderr, "quorvel-demo-server: the calling colleague could not start node\n");
            _gone(callId);
        }
    });
    peer->start(u"node"_s, {_script, token.value(u"url"_s).toString(), token.value(u"token"_s).toString(),
                            QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))});
}

void DemoCallColleague::_read(const QString& callId)
{
    const auto found = _lines.find(callId);
    if (found == _lines.end() || !found->peer)
        return;
    for (const QJsonObject& event : demo_room_peer::takeEvents(*found->peer, found->pending)) {
        if (event.value(u"event"_s).toString() == u"failed"_s)
            std::fprintf(stderr, "quorvel-demo-server: the calling colleague failed: %s\n",
                         qPrintable(event.value(u"message"_s).toString()));
        if (const QString text = demo_room_peer::chatText(event); !text.isEmpty())
            _onChat(callId, text);
    }
}

void DemoCallColleague::_onChat(const QString& callId, const QString& text)
{
    const auto line = _lines.find(callId);
    if (line == _lines.end() || line->leaving)
        return;
    const QString reply = replyTo(text, line->replies++);
    if (reply.isEmpty()) {
        _hangUp(callId);
        return;
    }
    // A moment to type.
    QTimer::singleShot(kReplyAfter, this, [this, callId, reply] {
        // The line may have closed or begun to leave during the pause, and _send dereferences the
        // peer without a check of its own.
        const auto found = _lines.find(callId);
        if (found != _lines.end() && found->peer && !found->leaving)
            _send(*found, QString::fromLatin1(kCallChatTopic), chatPacket(found->name, reply));
    });
}

void DemoCallColleague::_send(Line& line, const QString& topic, const QByteArray& payload)
{
    demo_room_peer::send(*line.peer, topic, payload);
}

void DemoCallColleague::_hangUp(const QString& callId)
{
    const auto found = _lines.find(callId);
    if (found == _lines.end() || !found->peer || found->leaving)
        return;
    // Set before anything is sent, so the talk timer and a farewell cannot both say goodbye, and
    // chats that still arrive get no answer.
    found->leaving = true;
    _send(*found, QString::fromLatin1(kCallChatTopic), chatPacket(found->name, u"Talk soon. Bye!"_s));
    _send(*found, QString::fromLatin1(kCallByeTopic), QByteArrayLiteral("bye"));
    // The peer sends what it was given, then leaves the room.
    found->peer->closeWriteChannel();
}

void DemoCallColleague::_gone(const QString& callId)
{
    const auto found = _lines.find(callId);
    if (found == _lines.end())
        return;
    // Copied, because the entry is erased before the board is told of the Leave. If that ends the
    // call, the callEnded handler finds no line and does nothing.
    Line line = *found;
    _lines.erase(found);
    if (line.talk)
        line.talk->deleteLater();
    // Deletion is deferred because this can run inside a signal of that very process.
    if (line.peer)
        line.peer->deleteLater();
    _board.answerFor(callId, line.userId, u"Leave"_s);
}

} // namespace quorvel
