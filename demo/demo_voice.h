#pragma once

#include <QDir>

#include <memory>

namespace quorvel {

class PhraseRecogniser;
class TestOrgServer;

// The demo organisation's speech-to-text: English clips are heard offline against the phrases of
// voice/phrases.txt (the assistant's requests and sentences naming the demo's meetings); Arabic ones get
// 503, as a server without an Arabic model answers. The recogniser loads with the first clip.
class DemoVoice {
public:
    DemoVoice(const QDir& data, TestOrgServer& server);
    ~DemoVoice();

private:
    QString _phraseFile;
    std::unique_ptr<PhraseRecogniser> _recogniser;
};

} // namespace quorvel
