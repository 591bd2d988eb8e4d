// Times the transcript page's answer to one search keystroke on a three-hour meeting: from the key event
// to the turns filtered, the match count set, the list's model reset and the visible rows painted. The
// baseline, in the same run, is a bare case-insensitive QString::contains pass over the same turn texts.
// Prints the medians and their ratio (goal: at most 2).
//
//   QT_QPA_PLATFORM=offscreen bench_transcript_filter [segments=10000] [rounds=21]

#include "core/state/provider_scope.h"
#include "core/widgets/app_search_field.h"
#include "features/live/ui/meeting_transcript_screen.h"
#include "features/live/ui/transcript_turn_model.h"
#include "org_server/test_org_server.h"
#include "session/dio_provider.h"

#include "core/network/http/http_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

const QStringList kSpeakers{u"Daniel Okafor"_s, u"Amira Haddad"_s, u"Karim Nasser"_s};
const QStringList kWords{u"the"_s,       u"board"_s,        u"budget"_s, u"depot"_s, u"approves"_s,
                         u"risk"_s,      u"quarterly"_s,    u"report"_s, u"we"_s,    u"should"_s,
                         u"review"_s,    u"fleet"_s,        u"policy"_s, u"and"_s,   u"next"_s,
                         u"year"_s,      u"shareholders"_s, u"margin"_s, u"cash"_s,  u"of"_s,
                         u"committee"_s, u"target"_s};

// A sentence of 12 to 27 words, the same for the same index.
QString sentence(int i)
{
    QStringList words;
    const int length = 12 + (i * 7) % 16;
    for (int w = 0; w < length; ++w)
        words << kWords[(i * 31 + w * 17 + w * w) % kWords.size()];
    words[0][0] = words[0][0].toUpper();
    return words.join(u' ') + u'.';
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;

    TestOrgServer server;
    QJsonArray segments;
    for (int i = 0; i < count; ++i) {
        // Speakers change often but not every time, so turns join one to three segments.
        segments.append(QJsonObject{{u"startMs"_s, double(i) * 1080.0},
                                    {u"speaker"_s, kSpeakers[(i / 2 + i / 5) % 3]},
                                    {u"text"_s, sentence(i)}});
    }
    server.routeJson("GET", u"/api/meetings/{id}/transcript"_s,
                     QJsonObject{{u"transcript"_s, QJsonObject{{u"merged"_s, true}}},
                                 {u"speakers"_s, QJsonArray{kSpeakers[0], kSpeakers[1], kSpeakers[2]}},
                                 {u"segments"_s, segments}});
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    ProviderScope scope(
        std::vector<ProviderOverride>{dioProvider.overrideWithValue(HttpClient::create(options))});
    auto* screen = new MeetingTranscriptScreen(scope, u"m-1"_s, u"Board of Directors — Annual Review"_s);
    screen->resize(900, 1000);
    screen->show();
    QElapsedTimer waited;
    waited.start();
    while (screen->view() == MeetingTranscriptScreen::View::loading && waited.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 50);
    if (screen->view() != MeetingTranscriptScreen::View::transcript) {
        std::fprintf(stderr, "the transcript did not load\n");
        return 1;
    }
    // Lets the list finish laying out its rows.
    for (int i = 0; i < 200; ++i)
        app.processEvents();

    QLineEdit* field = screen->searchField()->field();
    field->setText(u"quarterl"_s);
    app.processEvents();
    const QList<TranscriptTurn> turns = screen->turns()->turns();
    // The keystroke that completes the word, and the one that takes its last letter away again.
    const auto key = [&](int code, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(field, &release);
        screen->repaint();
    };
    std::vector<double> screenMs;
    std::vector<double> bareMs;
    int sink = 0;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        for (const auto& [code, text, query] :
             {std::tuple{int(Qt::Key_Y), u"y"_s, u"quarterly"_s},
              std::tuple{int(Qt::Key_Backspace), QString(), u"quarterl"_s}}) {
            t.start();
            key(code, text);
            screenMs.push_back(double(t.nsecsElapsed()) / 1e6);
            t.start();
            int found = 0;
            for (const TranscriptTurn& turn : turns)
                found += turn.text.contains(query, Qt::CaseInsensitive) ? 1 : 0;
            bareMs.push_back(double(t.nsecsElapsed()) / 1e6);
            sink += found;
            app.processEvents();
        }
    }
    const double keystroke = median(screenMs);
    const double bare = median(bareMs);
    std::printf("segments %d, turns %lld, shown after the keystroke %d (%d)\n", count,
                qlonglong(turns.size()), screen->turns()->visibleCount(), sink);
    std::printf("keystroke %.3f ms, bare filter %.3f ms, ratio %.2f\n", keystroke, bare, keystroke / bare);
    delete screen;
    return 0;
}
