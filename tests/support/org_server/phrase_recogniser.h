#pragma once

#include "org_server/test_response.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

// An offline English recogniser for the test and demo servers' speech-to-text route: pocketsphinx with
// its US English model, listening for a fixed list of phrases only (a grammar), which it hears exactly
// where an open vocabulary hears little. Clips in any format GStreamer decodes (AAC in MPEG-4 among
// them) are decoded to 16 kHz mono first; silence is heard as an empty text.
class PhraseRecogniser {
public:
    // Phrases are lines of text; blank lines and lines starting with "#" are left out. A phrase with a
    // word the model's dictionary lacks is skipped (with a line on stderr): it would stop the decoder.
    explicit PhraseRecogniser(const QStringList& phrases);
    ~PhraseRecogniser();
    PhraseRecogniser(const PhraseRecogniser&) = delete;
    PhraseRecogniser& operator=(const PhraseRecogniser&) = delete;

    // True when the model is installed and at least one phrase is known.
    static bool modelInstalled();
    static QStringList readPhraseFile(const QString& path);

    bool ready() const;
    // The phrases listened for, in the form heard (lower case, without punctuation).
    QStringList phrases() const { return _phrases; }
    QStringList skipped() const { return _skipped; }

    // The phrase heard in `clip`, or an empty text for none. Throws std::runtime_error when the clip does
    // not decode or the recogniser is not ready.
    QString recognise(const QByteArray& clip);
    // The route's answer for a clip: English heard ({"text"}, 200); other languages 503, as a server
    // without their model answers; a clip that does not decode 400.
    TestResponse answer(const QByteArray& clip, const QString& language);

    // Raw 16 kHz mono 16-bit samples of `clip`.
    static QByteArray decodeToPcm(const QByteArray& clip);

private:
    struct Decoder;
    std::unique_ptr<Decoder> _decoder;
    QStringList _phrases;
    QStringList _skipped;
};

} // namespace quorvel
