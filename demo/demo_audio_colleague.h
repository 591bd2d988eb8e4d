#pragma once

#include "demo_user.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace quorvel {

class AudioRoomHandler;
class TestOrgServer;

// A colleague who joins a meeting's audio room a few seconds after the first person does and plays a
// soft tone there: the audio mesh participant under Node (tests/conformance/audio_mesh), run with the
// node found on the PATH and the packages on NODE_PATH. One colleague per meeting, ended with the server.
class DemoAudioColleague : public QObject {
    Q_OBJECT
public:
    static constexpr int kJoinDelayMs = 4000;

    DemoAudioColleague(TestOrgServer& server, const QList<DemoUser>& users, QString script,
                       QObject* parent = nullptr);
    ~DemoAudioColleague() override;

private:
    void _join(const QString& meetingId);

    TestOrgServer& _server;
    QString _script;
    DemoUser _colleague;
    QSet<QString> _meetings;
    std::vector<std::unique_ptr<QProcess>> _running;
};

} // namespace quorvel
