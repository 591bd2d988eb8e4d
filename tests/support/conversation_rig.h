#pragma once

#include "core/network/http/http_client.h"
#include "core/util/clock.h"
#include "echo_brain.h"
#include "fake_speech.h"
#include "features/assistant/ask_speaker.h"
#include "features/assistant/conversation_sheet_state.h"
#include "file_audio_recorder.h"
#include "org_server/test_org_server.h"
#include "org_server/voice_transcribe_routes.h"

#include <QTemporaryDir>

#include <memory>

namespace quorvel::testing {

// What a conversation runs on in tests: the test server's speech-to-text route, a recorder that writes
// files of known size and reports scripted levels, a synthesiser that keeps what it says, an echo brain
// and a manual clock.
struct ConversationRig {
    std::unique_ptr<TestOrgServer> server = std::make_unique<TestOrgServer>();
    VoiceTranscribeRoutes* routes = &VoiceTranscribeRoutes::install(*server);
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::unique_ptr<ManualClock> clock =
        std::make_unique<ManualClock>(QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC));
    std::shared_ptr<FileAudioRecorder> recorder = std::make_shared<FileAudioRecorder>();
    std::shared_ptr<FakeTextToSpeech> synth = std::make_shared<FakeTextToSpeech>();
    std::shared_ptr<AskSpeaker> speaker = std::make_shared<AskSpeaker>(synth, nullptr, nullptr, *clock);
    std::shared_ptr<EchoBrain> brain = std::make_shared<EchoBrain>();

    ~ConversationRig()
    {
        // Speech still waiting ends before the speaker and its clock go.
        speaker.reset();
        synth.reset();
    }

    ConversationSheetState::Platform platform(bool withRecorder = true) const
    {
        HttpClientOptions options;
        options.baseUrl = server->baseUrl();
        return {withRecorder ? recorder : nullptr, speaker, HttpClient::create(options), clock.get(),
                dir->path()};
    }

    // A spoken turn's levels: background, ten samples of speech, then the seven quiet ones that end it.
    static QList<double> spokenTurn()
    {
        QList<double> levels(5, -50.0);
        levels << QList<double>(10, -20.0) << QList<double>(7, -50.0);
        return levels;
    }

    // The user says something: the levels run until the silence detector has ended the turn.
    void speak()
    {
        recorder->amplitudes = spokenTurn();
        tick(int(spokenTurn().size()));
    }

    // Moves the clock on by whole level intervals.
    void tick(int times)
    {
        for (int i = 0; i < times; ++i)
            clock->advance(ConversationSheetState::kAmplitudeInterval);
    }
};

} // namespace quorvel::testing
