/*
 * Recognises a fixed set of spoken phrases in an audio clip, using GStreamer to decode and
 * PocketSphinx to listen. The constructor reduces the phrases to dictionary words and builds a
 * grammar from them; if any step fails the decoder pointer stays null and ready() reports false. A
 * clip is then decoded to PCM, checked for loudness and matched against the grammar. answer()
 * wraps this as an HTTP response, turning exceptions into error statuses.
 */
#include "org_server/phrase_recogniser.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kModelFolder = u"/usr/share/pocketsphinx/model/en-us"_s;
// The loudest sample of a clip that holds nothing but a quiet room (about -30 dBFS).
constexpr int kQuietPeak = 1000;

QString phraseModelPath(const QString& name)
{
    return kModelFolder + u'/' + name;
}

// The words of a phrase as the dictionary spells them: lower case, apostrophes kept, other marks gone.
QStringList phraseWords(const QString& phrase)
{
    // Lowering the case comes first, as the pattern would otherwise blank out capitals. Marks
    // become spaces, so "Re-open, don't wait!" gives re, open, don't, wait.
    static const QRegularExpression notWord(u"[^a-z0-9' ]+"_s);
    return phrase.toLower().replace(notWord, u" "_s).split(u' ', Qt::SkipEmptyParts);
}

QSet<QString> dictionaryWords()
{
    // An unreadable dictionary yields an empty set, which makes the constructor skip all phrases.
    QSet<QString> words;
    QFile file(phraseModelPath(u"cmudict-en-us.dict"_s));
    if (!file.open(QIODevice::ReadOnly))
        return words;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            words.insert(QString::fromUtf8(line.left(space)));
    }
    return words;
}

} // namespace

// Keeps the grammar file alive as long as the decoder. The destructor body frees the decoder
// before the member's own destructor removes the file.
struct PhraseRecogniser::Decoder {
    ps_decoder_t* ps = nullptr;
    QTemporaryFile grammar;
    ~Decoder()
    {
        if (ps)
            ps_free(ps);
    }
};

bool PhraseRecogniser::modelInstalled()
{
    return QFile::exists(phraseModelPath(u"en-us/mdef"_s)) &&
           QFile::exists(phraseModelPath(u"cmudict-en-us.dict"_s));
}

QStringList PhraseRecogniser::readPhraseFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString phrase = line.trimmed();
        if (!phrase.isEmpty() && !phrase.startsWith(u'#'))
            out.append(phrase);
    }
    return out;
}

PhraseRecogniser::PhraseRecogniser(const QStringList& phrases) : _decoder(std::make_unique<Decoder>())
{
    if (!modelInstalled())
        return;
    const QSet<QString> known = dictionaryWords();
    for (const QString& phrase : phrases) {
        const QStringList words = phraseWords(phrase);
        if (words.isEmpty())
            continue;
        bool allKnown = true;
        for (const QString& word : words)
            allKnown = allKnown && known.contains(word);
        // Duplicates are detected on the normalised form, so "Go back" and "go back!" become one
        // alternative, while skipped phrases are kept as given.
        const QString heard = words.join(u' ');
        if (!allKnown) {
            std::fprintf(stderr, "recogniser: skipped \"%s\": a word is not in the dictionary\n",
                         qPrintable(phrase));
            _skipped.append(phrase);
        } else if (!_phrases.contains(heard)) {
            _phrases.append(heard);
        }
    }
    if (_phrases.isEmpty() || !_decoder->grammar.open())
        return;
    // For "next page" and "go back" the rule reads: public <phrase> = next page | go back;
    _decoder->grammar.write(
        "#JSGF V1.0;\ngrammar phrases;\npublic <phrase> = " + _phrases.join(u" | "_s).toUtf8() + ";\n");
    // PocketSphinx opens the grammar by name, so buffered text must reach the file first.
    _decoder->grammar.flush();
    // These named arrays own the bytes behind the constData() pointers passed below and must
    // outlive that call.
    const QByteArray hmm = phraseModelPath(u"en-us"_s).toUtf8();
    const QByteArray dict = phraseModelPath(u"cmudict-en-us.dict"_s).toUtf8();
    const QByteArray jsgf = _decoder->grammar.fileName().toUtf8();
    // Whole utterances, silence kept: after the AAC round trip the voice-activity filter hears nothing.
    cmd_ln_t* config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(), "-jsgf",
                    jsgf.constData(), "-remove_silence", "no", "-logfn", "/dev/null", nullptr);
    if (!config)
        return;
    // ps_init keeps its own reference to the configuration, so ours is released whether or not it
    // succeeds.
    _decoder->ps = ps_init(config);
    cmd_ln_free_r(config);
}

PhraseRecogniser::~PhraseRecogniser() = default;

bool PhraseRecogniser::ready() const
{
    return _decoder && _decoder->ps;
}

QByteArray PhraseRecogniser::decodeToPcm(const QByteArray& clip)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    QTemporaryFile file;
    // The pipeline reads the clip by file name, hence the flush before it starts.
    if (!file.open() || file.write(clip) != clip.size() || !file.flush())
        throw std::runtime_error("cannot keep the clip");
    // The output format must match what recognise() reads: 16-bit mono samples at 16 kHz. With
    // sync=false the clip is decoded at full speed instead of in real time.
    const QByteArray description =
        "filesrc name=src ! decodebin ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,rate=16000,channels=1 ! appsink name=out sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    g_clear_error(&error);
    if (!pipeline)
        throw std::runtime_error("no decoder");
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    g_object_set(source, "location", QFile::encodeName(file.fileName()).constData(), nullptr);
    gst_object_unref(source);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    QByteArray pcm;
    // The pull blocks until a sample arrives and returns null at the end of the stream or on an
    // error.
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            pcm.append(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    // A null sample does not tell a normal end from a failure, so the bus is asked. This must
    // happen before the pipeline goes to NULL, which by default flushes the bus.
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (failure) {
        gst_message_unref(failure);
        throw std::runtime_error("the clip does not decode");
    }
    return pcm;
}

QString PhraseRecogniser::recognise(const QByteArray& clip)
{
    if (!ready())
        throw std::runtime_error("the recogniser is not ready");
    const QByteArray pcm = decodeToPcm(clip);
    // A grammar makes the decoder pick some phrase for any sound, silence too: a clip that never gets
    // louder than a quiet room holds no request.
    const auto* samples = reinterpret_cast<const int16*>(pcm.constData());
    // Samples are widened to int before abs(), so -32768 becomes 32768 without overflow. An empty
    // clip leaves the peak at 0 and counts as quiet.
    int loudest = 0;
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        loudest = std::max(loudest, std::abs(int(samples[i])));
    // A peak of 999 returns empty text, while 1000 goes on to the decoder.
    if (loudest < kQuietPeak)
        return {};
    ps_decoder_t* ps = _decoder->ps;
    ps_start_utt(ps);
    // The last two flags ask for a full search and say that the whole utterance is in this one
    // call.
    ps_process_raw(ps, reinterpret_cast<const int16*>(pcm.constData()), size_t(pcm.size() / 2), FALSE, TRUE);
    ps_end_utt(ps);
    int32 score = 0;
    const char* hypothesis = ps_get_hyp(ps, &score);
    return hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
}

TestResponse PhraseRecogniser::answer(const QByteArray& clip, const QString& language)
{
    // Language is checked before readiness, so an unsupported one gets 503 even when the model is
    // not loaded.
    if (language != u"en"_s)
        return TestResponse::json(QJsonObject{{u"error"_s, u"No recogniser for this language."_s}}, 503);
    if (!ready())
        return TestResponse::json(QJsonObject{{u"error"_s, u"model not loaded"_s}}, 500);
    try {
        // A quiet clip or one without a match is a normal answer with empty "text"; a clip that
        // cannot be decoded throws and becomes 400.
        return TestResponse::json(QJsonObject{{u"text"_s, recognise(clip)}});
    } catch (const std::exception& e) {
        return TestResponse::json(QJsonObject{{u"error"_s, QString::fromUtf8(e.what())}}, 400);
    }
}

} // namespace quorvel
