#pragma once

#include "core/l10n/l10n.h"
#include "core/platform/audio_player.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "features/calls/busy_screens.h"
#include "features/calls/call_ringtone.h"
#include "features/calls/call_service.h"
#include "features/calls/calls_providers.h"
#include "features/organisation/organisation_providers.h"
#include "org_server/call_switchboard.h"
#include "router/app_router.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "session/session_clock_provider.h"
#include "support/member_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace quorvel::testing {

// Records what is played on which player, and plays nothing.
class RecordingPlayer : public AudioPlayer {
public:
    QStringList log;
    QCoro::Task<> play(QString path) override
    {
        log << QStringLiteral("play ") + path;
        co_return;
    }
    void stop() override { log << QStringLiteral("stop"); }
    QCoro::Task<> playOn(QString playerId, QString path, Playback playback) override
    {
        Q_UNUSED(path);
        log << QStringLiteral("play %1 loop=%2 volume=%3")
                   .arg(playerId)
                   .arg(playback.loop)
                   .arg(playback.volume);
        co_return;
    }
    void stopOn(QString playerId) override { log << QStringLiteral("stop ") + playerId; }
    int count(const QString& line) const { return int(log.count(line)); }
};

// Screens are looked at in the appearance and the language given; back to light English with none.
inline void setAppearance(bool dark = false, bool arabic = false)
{
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
}

// Silence and the default appearance after each test.
inline void resetCallTest()
{
    CallRingtone::instance().stop();
    setAppearance();
}

// Clicks the button of this name within `root`; a test failure when there is none.
inline void clickIn(QWidget* root, const QString& name)
{
    auto* button = root ? root->findChild<QAbstractButton*>(name) : nullptr;
    QVERIFY2(button, qPrintable(name));
    button->click();
}

inline const QString kCallHub = QString::fromLatin1(CallService::kHubPath);
inline const QString kRingtonePlay = QStringLiteral("play quorvel_call_ringtone loop=1 volume=1");
inline const QString kRingtoneStop = QStringLiteral("stop quorvel_call_ringtone");

// Amira signed in, her call hub on the test organisation's switchboard (where Omar and Lina can call
// her), the session's waits on a manual clock, and the application's root navigator in a window: the
// first page holds the home shell's call listener, "/meeting" stands for a page above it.
struct CallsHarness {
    ManualClock clock{QDateTime(QDate(2024, 11, 13), QTime(10, 30), Qt::UTC)};
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::unique_ptr<MemberScope> member;
    std::unique_ptr<CallSwitchboard> board;
    std::unique_ptr<QWidget> window;
    RouterView* view = nullptr;
    std::shared_ptr<AppRouter> router;

    explicit CallsHarness(std::optional<CompanyBranding> brand = std::nullopt,
                          std::function<QWidget*(ProviderScope&)> home = {})
    {
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), player);
        member = std::make_unique<MemberScope>(
            memberSession(QStringLiteral("Amira Haddad")),
            std::vector<ProviderOverride>{
                sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
                menuBrandCompanyProvider.overrideWithValue(brand),
            });
        board = std::make_unique<CallSwitchboard>(member->server.hub(kCallHub));
        board->addPerson({QStringLiteral("u-1"), QStringLiteral("Amira Haddad"),
                          QStringLiteral("amira@northwind.example"), QString()},
                         QString::fromLatin1(MemberScope::kToken));
        board->addPerson({QStringLiteral("u-omar"), QStringLiteral("Omar Khalil"),
                          QStringLiteral("omar@northwind.example"), QString()});
        board->addPerson({QStringLiteral("u-lina"), QStringLiteral("Lina Saad"),
                          QStringLiteral("lina@northwind.example"), QString()});
        ProviderScope& scope = *member->scope;
        router = std::make_shared<AppRouter>(QList<AppRoute>{
            {QStringLiteral("/home"),
             [home](ProviderScope& s) -> QWidget* {
                 if (home)
                     return home(s);
                 auto* page = new QLabel(QStringLiteral("Home"));
                 page->setObjectName(QStringLiteral("homePage"));
                 return page;
             }},
            {QStringLiteral("/meeting"),
             [](ProviderScope&) -> QWidget* {
                 auto* page = new QLabel(QStringLiteral("Meeting"));
                 page->setObjectName(QStringLiteral("meetingPage"));
                 return page;
             }},
        });
        router->setSession(scope.read(authControllerProvider));
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        view = new RouterView(scope, router);
        column->addWidget(view);
        rootNavigatorKey.attach(view);
        router->go(QStringLiteral("/home"));
        window->resize(900, 700);
        window->show();
        waitConnected();
    }

    ~CallsHarness()
    {
        window.reset();
        QApplication::processEvents();
        board.reset();
        member.reset();
        PlatformRegistry::instance().add(QString::fromLatin1(AudioPlayer::kPluginName), nullptr);
    }

    ProviderScope& scope() { return *member->scope; }
    std::shared_ptr<CallService> calls() { return scope().read(callServiceProvider); }
    HubServer& hub() { return member->server.hub(kCallHub); }

    void waitConnected()
    {
        calls();
        for (int i = 0; i < 500 && board->connectionsOf(QStringLiteral("u-1")).isEmpty(); ++i)
            QTest::qWait(10);
    }

    // Lets `time` pass on the session's clock a few seconds at a time. The hub client counts the quiet
    // server as lost after 30 of them and reconnects at once; each step waits until it is back.
    void pass(std::chrono::seconds time)
    {
        while (time.count() > 0) {
            const std::chrono::seconds step = std::min(time, std::chrono::seconds(5));
            clock.advance(step);
            time -= step;
            QTest::qWait(20);
            for (int i = 0; i < 300 && !calls()->connected(); ++i)
                QTest::qWait(10);
        }
    }

    // Omar (or someone else) calls Amira; the call's id.
    QString ring(bool video = false, int memberCount = 0, const QString& from = QStringLiteral("u-omar"))
    {
        return board->ring(from, QStringLiteral("t1"), video, {QStringLiteral("u-1")}, memberCount);
    }

    // What Amira's client invoked on the hub, as "Method callId".
    QStringList sent() const
    {
        QStringList out;
        for (const HubInvocation& i : member->server.hub(kCallHub).invocations())
            out << i.target + QStringLiteral(" ") + i.arguments.at(0).toString();
        return out;
    }

    template <class T> QList<T*> pages() const { return view->findChildren<T*>(Qt::FindDirectChildrenOnly); }
};

} // namespace quorvel::testing
