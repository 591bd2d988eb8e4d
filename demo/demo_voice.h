#pragma once

#include <QDir>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

class PhraseRecogniser;
class TestOrgServer;

// The demo organisation's speech-to-text: English clips are heard offline against the phrases of
// voice/phrases.txt (the assistant's requests and sentences naming the demo's meetings); Arabic ones get
// 503, as a server without an Arabic model answers. The recogniser loads with the first clip.
//
// Whoever shows the demo without a voice the recogniser takes (a synthetic one, or Arabic) names a text
// file in QUORVEL_DEMO_HEARD: each of its lines is what one clip is heard to say, in order, ahead of the
// recogniser. Lines may be written beforehand (a script) or added while the demo runs (typed).
class DemoVoice {
public:
    DemoVoice(const QDir& data, TestOrgServer& server);
    ~DemoVoice();

    // The next unused complete line of the heard file, trimmed; blank lines are skipped.
    std::optional<QString> nextHeard();

private:
    QString _phraseFile;
    QString _heardFile;
    qsizetype _heardUsed = 0;
    std::unique_ptr<PhraseRecogniser> _recogniser;
};

} // namespace quorvel
