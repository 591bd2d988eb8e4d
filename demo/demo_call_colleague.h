#pragma once

#include "demo_user.h"

#include "org_server/call_switchboard.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QProcess;
class QTimer;

namespace quorvel {

class DemoMediaRoom;

// The colleague a member calls from the demo. A few seconds after a member's call starts ringing, the
// conversation's first colleague accepts it (the others let it ring) and joins the calls' media room as a
// LiveKit SDK peer under Node (tests/conformance/livekit/rtc_node_peer.js): a 660 Hz tone on the
// microphone and, on a video call, a test-pattern camera. The colleague answers each chat line of the
// call, says goodbye ("bye" on the call's bye topic) and leaves when a line says bye or asks to hang up,
// and on its own after a few minutes. When the member hangs up, the colleague leaves too. A member who
// takes a call a colleague placed (DemoCalls rings them) has the same colleague on the line.
//
// QUORVEL_DEMO_ANSWER_AFTER and QUORVEL_DEMO_TALK_FOR (seconds) set the two waits.
class DemoCallColleague : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kAnswerAfter{4};
    static constexpr std::chrono::minutes kTalkFor{3};
    static constexpr std::chrono::milliseconds kReplyAfter{1200};
    static constexpr int kToneHz = 660;

    DemoCallColleague(CallSwitchboard& board, const QList<DemoUser>& users, const DemoMediaRoom& room,
                      QString peerScript, QObject* parent = nullptr);
    ~DemoCallColleague() override;

    // The line of a chat text the colleague answers with, `turn` counting from 0; empty for a goodbye.
    static QString replyTo(const QString& text, int turn);
    // A chat packet as the call screens write it: {"t":"chat","name":…,"text":…}, in that order.
    static QByteArray chatPacket(const QString& name, const QString& text);

private:
    struct Line {
        QString callId;
        QString userId;
        QString name;
        QString photo;
        QProcess* peer = nullptr;
        QTimer* talk = nullptr;
        QByteArray pending;
        int replies = 0;
        bool leaving = false;
    };

    void _onStarted(const QString& callId);
    void _answer(const QString& callId);
    void _onAnswered(const QString& callId, const QString& userId, const QString& answer);
    // The colleague `person` is on the line of `callId` from now on, in its media room.
    void _takePart(const QString& callId, const CallSwitchboard::Person& person, bool video);
    void _join(Line& line, const QString& identity, bool video);
    void _read(const QString& callId);
    void _onChat(const QString& callId, const QString& text);
    void _send(Line& line, const QString& topic, const QByteArray& payload);
    // The colleague says goodbye and leaves the room; the call learns of it once the peer is out.
    void _hangUp(const QString& callId);
    // The peer is gone (left, failed or the call ended): the colleague is out of the call.
    void _gone(const QString& callId);

    CallSwitchboard& _board;
    QList<DemoUser> _users;
    const DemoMediaRoom& _room;
    QString _script;
    std::chrono::milliseconds _answerAfter;
    std::chrono::milliseconds _talkFor;
    QHash<QString, Line> _lines;
};

} // namespace quorvel
