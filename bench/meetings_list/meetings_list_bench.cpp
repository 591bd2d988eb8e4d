// Times the meeting list's answer to one search keystroke on a long feed: from the key event to the
// list, the nine tab badges and the rail repainted. The baseline, in the same run, is the same
// meetingMatchesFilters pass over the feed and the nine meetingMatchesTab passes over what passes it,
// run bare. Prints the medians and their ratio (goal: at most 2).
//
//   QT_QPA_PLATFORM=offscreen bench_meetings_list [meetings=10000] [rounds=21]

#include "core/config/api_base_url_provider.h"
#include "core/config/shared_preferences_provider.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_storage.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store_provider.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/async_value_widget.h"
#include "domain/meetings_filters.h"
#include "features/auth/auth_providers.h"
#include "features/meetings/meetings_listing.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/ui/meetings_screen.h"
#include "org_server/test_org_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;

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

    QLineEdit* field = screen->searchField()->field();
    const QList<MeetingInvitation>& feed = screen->feed().meetings;
    const QDateTime now = QDateTime::currentDateTime();
    // Typing "a" into an empty search, then taking it away: the widest lists the keystroke can give.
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
        for (const auto& [code, text, search] : {std::tuple{int(Qt::Key_A), u"a"_s, u"a"_s},
                                                 std::tuple{int(Qt::Key_Backspace), QString(), QString()}}) {
            t.start();
            key(code, text);
            screenMs.push_back(t.nsecsElapsed() / 1e6);

            t.start();
            QList<qsizetype> filtered;
            for (qsizetype i = 0; i < feed.size(); ++i) {
                if (meetingMatchesFilters(feed.at(i), {}, search, {}, {}))
                    filtered.append(i);
            }
            for (const QString& tab : meetingTabKeys()) {
                for (qsizetype i : std::as_const(filtered))
                    sink += meetingMatchesTab(feed.at(i), tab, now) ? 1 : 0;
            }
            bareMs.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double s = median(screenMs);
    const double b = median(bareMs);
    std::printf("meetings %d, rounds %d (checksum %d)\n", count, rounds, sink % 7);
    std::printf("keystroke to list, badges and rail repainted: %.2f ms (median)\n", s);
    std::printf("bare filter and nine tab passes:              %.2f ms (median)\n", b);
    std::printf("ratio %.2f (goal: at most 2)\n", s / b);
    delete screen;
    return 0;
}
