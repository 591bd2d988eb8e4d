// Times the meeting list's answer to search keystrokes on a long feed: from the key event to the list,
// the nine tab badges and the rail repainted. The baseline, in the same run, is a bare
// QSortFilterProxyModel over a QStandardItemModel of the same titles, filtering on the same keystrokes
// into a QListView (the line edit's text set as the proxy's fixed filter, case-insensitive), repainted
// the same way. The two sides take turns, round by round (which one goes first alternates); a round
// types a word letter by letter and takes it away again. Prints the interface thread's time per
// keystroke for both (medians and the longest), and the ratio of the medians (goal: at most 2; and at
// most 16 ms per keystroke).
//
//   QT_QPA_PLATFORM=offscreen bench_meetings_list [meetings=10000] [rounds=7]

#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_storage.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store_provider.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/ui/meetings_screen.h"
#include "org_server/test_org_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// A keyring that keeps nothing: the benchmark needs no token.
class NoKeyring : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

class SignedIn : public AuthController {
public:
    SignedIn() : AuthController(AuthServices{}) {}
    AsyncValue<AuthState> build() override
    {
        AuthState s;
        s.status = AuthStatus::authenticated;
        return AsyncValue<AuthState>::data(s);
    }
};

const QStringList kStatuses{u"Published"_s, u"InReview"_s, u"Draft"_s, u"Completed"_s, u"Cancelled"_s, u""_s};
const QStringList kTypes{u"Board"_s, u"Committee"_s, u"Ad-Hoc"_s, u"AGM"_s};
const QStringList kWorkspaces{u"Northwind Board"_s, u"Audit & Risk"_s, u"Sustainability"_s, u"Fleet"_s};
const QStringList kWords{u"strategy"_s, u"budget"_s, u"audit"_s, u"risk"_s,
                         u"pay"_s,      u"people"_s, u"fleet"_s};

QJsonObject meeting(int i)
{
    const QDateTime start = QDateTime(QDate::currentDate().addDays(i % 400 - 200), QTime(8 + i % 10, 0));
    return {{u"meetingId"_s, u"m-%1"_s.arg(i)},
            {u"meetingTitle"_s, u"Meeting %1 on %2 and %3"_s.arg(i).arg(kWords[i % 7], kWords[(i / 7) % 7])},
            {u"meetingCode"_s, u"NWH-%1"_s.arg(i)},
            {u"meetingType"_s, kTypes[i % kTypes.size()]},
            {u"committeeName"_s, u"Committee %1"_s.arg(i % 13)},
            {u"organizerName"_s, u"Amira Haddad"_s},
            {u"workspaceNames"_s, QJsonArray{kWorkspaces[i % kWorkspaces.size()]}},
            {u"lifecycleStatus"_s, kStatuses[i % kStatuses.size()]},
            {u"isPublished"_s, i % 3 == 0},
            {u"participantRole"_s, i % 11 == 0 ? u"Organizer"_s : u"Member"_s},
            {u"participantResponseStatus"_s, i % 4},
            {u"participantResponseStatusLabel"_s, i % 4 ? u"Accepted"_s : QString()},
            {u"sessions"_s, QJsonArray{QJsonObject{{u"sessionStart"_s, start.toString(Qt::ISODate)},
                                                   {u"status"_s, u"Scheduled"_s}}}}};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The baseline: the same titles in the bare model/view classes, filtered as the line edit changes.
class BareList : public QWidget {
public:
    explicit BareList(const QStringList& titles)
    {
        auto* layout = new QVBoxLayout(this);
        _field = new QLineEdit(this);
        _view = new QListView(this);
        layout->addWidget(_field);
        layout->addWidget(_view, 1);
        for (const QString& title : titles)
            _model.appendRow(new QStandardItem(title));
        _proxy.setSourceModel(&_model);
        _proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        _view->setModel(&_proxy);
        QObject::connect(_field, &QLineEdit::textChanged, &_proxy,
                         &QSortFilterProxyModel::setFilterFixedString);
    }
    QLineEdit* field() const { return _field; }

private:
    QStandardItemModel _model;
    QSortFilterProxyModel _proxy;
    QLineEdit* _field;
    QListView* _view;
};

// One keystroke into `field` and the window repainted; the interface thread's time for it, in ms.
double keystroke(QLineEdit* field, QWidget* window, int code, const QString& text)
{
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
    window->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

// A round: the word typed letter by letter, then taken away again.
std::vector<double> typeAndErase(QLineEdit* field, QWidget* window, const QString& word)
{
    std::vector<double> ms;
    for (const QChar c : word)
        ms.push_back(keystroke(field, window, Qt::Key_A + (c.toLower().unicode() - 'a'), QString(c)));
    for (qsizetype i = 0; i < word.size(); ++i)
        ms.push_back(keystroke(field, window, Qt::Key_Backspace, QString()));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

    TestOrgServer server;
    QJsonArray meetings;
    for (int i = 0; i < count; ++i)
        meetings.append(meeting(i));
    server.routeJson("GET", u"/api/meetings/my-invitations"_s, QJsonObject{{u"meetings"_s, meetings}});
    server.routeJson("GET", u"/api/meetings/overview"_s, QJsonObject{});
    server.routeJson("GET", u"/MeetingManagement/api/my/additional-access-meetings"_s, QJsonArray{});
    server.routeJson("POST", u"/api/org-structure/workspace-companies"_s, QJsonObject{});
    server.routeJson("GET", u"/Conversations/Actions/List"_s, QJsonObject{{u"items"_s, QJsonArray{}}});

    QTemporaryDir folder;
    auto preferences = std::make_shared<PreferenceStore>(folder.filePath(u"preferences.ini"_s));
    preferences->setString(kApiBaseUrlKey, server.baseUrl().toString());
    auto realtime = std::make_shared<MeetingRealtimeService>(MeetingRealtimeService::Options{
        .apiBaseUrl = server.baseUrl(), .accessToken = {}, .onDeviceCommand = {}, .clock = nullptr});
    ProviderScope scope(std::vector<ProviderOverride>{
        sharedPreferencesProvider.overrideWithValue(preferences),
        secureStoreProvider.overrideWithValue(std::make_shared<SecureStore>(std::make_shared<NoKeyring>())),
        authControllerProvider.overrideWith([](Ref&) { return std::make_unique<SignedIn>(); }),
        meetingRealtimeServiceProvider.overrideWithValue(realtime),
    });
    auto* screen = new MeetingsScreen(scope);
    screen->resize(1200, 900);
    screen->show();
    QElapsedTimer waited;
    waited.start();
    while (screen->body()->view() != AsyncValueWidget::View::data && waited.elapsed() < 120000)
        app.processEvents(QEventLoop::AllEvents, 50);
    if (screen->feed().meetings.size() != count) {
        std::fprintf(stderr, "the feed did not load (%lld meetings)\n",
                     qlonglong(screen->feed().meetings.size()));
        return 1;
    }
    app.processEvents();

    QStringList titles;
    for (const MeetingInvitation& m : screen->feed().meetings)
        titles.append(m.meetingTitle);
    BareList bare(titles);
    bare.resize(screen->size());
    bare.show();
    app.processEvents();

    QLineEdit* field = screen->searchField()->field();
    // Words the titles hold in part: every keystroke leaves a different, non-empty list.
    const QStringList words{u"budget"_s, u"people"_s, u"strategy"_s};
    std::vector<double> screenMs;
    std::vector<double> bareMs;
    for (int r = 0; r < rounds; ++r) {
        const QString& word = words.at(r % words.size());
        for (int turn = 0; turn < 2; ++turn) {
            const bool screenTurn = (turn == 0) == (r % 2 == 0);
            const std::vector<double> ms =
                screenTurn ? typeAndErase(field, screen, word) : typeAndErase(bare.field(), &bare, word);
            std::vector<double>& into = screenTurn ? screenMs : bareMs;
            into.insert(into.end(), ms.begin(), ms.end());
            app.processEvents();
        }
    }
    const double s = median(screenMs);
    const double b = median(bareMs);
    std::printf("meetings %d, rounds %d, %zu keystrokes a side\n", count, rounds, screenMs.size());
    std::printf("meeting list: %.2f ms per keystroke (median), longest %.2f ms (goal: at most 16)\n", s,
                *std::max_element(screenMs.begin(), screenMs.end()));
    std::printf("bare proxy model and list view: %.2f ms per keystroke (median), longest %.2f ms\n", b,
                *std::max_element(bareMs.begin(), bareMs.end()));
    std::printf("ratio %.2f (goal: at most 2)\n", s / b);
    delete screen;
    return 0;
}
