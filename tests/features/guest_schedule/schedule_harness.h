/*
 * Sets up what a schedule page needs to run in a test without a real server, clock or picker
 * dialog. One harness object registers the fake zone, signs a member in, attaches the guest calls
 * to that member's server and opens the window; its destructor closes the pages and takes the fake
 * zone out again. The session and the guest calls read the same manual clock, so advancing it
 * moves both together. Zone registry, theme and language belong to the whole process, so two
 * harnesses alive at once would disturb each other.
 */
#pragma once

#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/time_zone.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/page_scaffold.h"
#include "features/calling/ui/meet_guest_screen.h"
#include "features/guest/guest_routes.h"
#include "org_server/guest_calls.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/fake_date_time_picker.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"
#include "support/task_wait.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <memory>

namespace quorvel::testing {

// A system time zone that names what the test says, or fails.
class FakeTimeZone : public TimeZone {
public:
    explicit FakeTimeZone(QString id, bool fails = false) : _id(std::move(id)), _fails(fails) {}
    QCoro::Task<QString> localTimezone() override
    {
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // surfaces where the task is awaited, not at the call.
        if (_fails)
            throw std::runtime_error("no zone");
        co_return _id;
    }

private:
    QString _id;
    bool _fails;
};

// Amira signed in against the test organisation and its stateful guest calls, the session on a manual
// clock, the date and time pickers and the system time zone faked, pages in a window.
struct ScheduleHarness : PageWindow {
    static inline const QDateTime kNow{QDate(2027, 3, 1), QTime(9, 0), Qt::UTC};

    // Declared before member and calls because both read it; members are destroyed in reverse
    // order, so the clock outlives them.
    ManualClock clock{kNow};
    FakeDateTimePicker picker;
    std::unique_ptr<MemberScope> member;
    std::unique_ptr<GuestCalls> calls;

    explicit ScheduleHarness(QString zone = QStringLiteral("Asia/Riyadh"))
    {
        // An empty zone makes the lookup throw, which is how a test gets a system that can't name
        // its zone.
        PlatformRegistry::instance().add(QString::fromLatin1(TimeZone::kPluginName),
                                         std::make_shared<FakeTimeZone>(zone, zone.isEmpty()));
        member = std::make_unique<MemberScope>(
            memberSession(QStringLiteral("Amira Haddad")),
            std::vector<ProviderOverride>{
                sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock))});
        // Needs member->server, so the member comes first. The now lambda asks the clock at each
        // call, so later advances count.
        calls = std::make_unique<GuestCalls>(
            member->server,
            GuestCallsOptions{.member =
                                  [](const RecordedRequest&) {
                                      return GuestCallMember{QStringLiteral("amira@northwind.example"),
                                                             QStringLiteral("Amira Haddad")};
                                  },
                              .now = [this] { return clock.now(); }});
        showWindow(QSize(900, 760));
    }
    ~ScheduleHarness()
    {
        // Pages go first, while the scope they were built with still exists; the PageWindow base
        // is destroyed only after these members.
        closePages();
        PlatformRegistry::instance().add(QString::fromLatin1(TimeZone::kPluginName), nullptr);
        setLook(false, false);
    }

    ProviderScope& scope() { return *member->scope; }
    TestOrgServer& server() { return member->server; }

    // A planned call of Amira's, `minutesAhead` from now (none: without a start), not yet kept.
    GuestCall draft(const QString& title, std::optional<int> minutesAhead,
                    QList<GuestCallRecipient> recipients = {})
    {
        GuestCall call{.hostEmail = QStringLiteral("amira@northwind.example"),
                       .title = title,
                       .scheduled = true,
                       .durationMinutes = 45,
                       .recipients = recipients};
        // Counts from the fixed kNow, not from the clock: 120 gives 11:00 UTC even after the clock
        // was advanced. Zero is a value too and gives a start at kNow.
        if (minutesAhead)
            call.scheduledStartUtc = kNow.addSecs(*minutesAhead * 60);
        return call;
    }
    // The same, kept by the organisation.
    GuestCall plan(const QString& title, std::optional<int> minutesAhead,
                   QList<GuestCallRecipient> recipients = {})
    {
        return calls->add(draft(title, minutesAhead, std::move(recipients)));
    }

    // Colleagues the people search finds: every contact whose name holds the query.
    void routeContacts(QList<QJsonObject> people)
    {
        // The handler keeps its own copy of the list. An empty query matches every contact, since
        // each name contains the empty string.
        server().route("GET", QStringLiteral("/api/messaging/Contacts"), [people](const RecordedRequest& r) {
            const QString query = r.queryValue(QStringLiteral("query"));
            QJsonArray found;
            for (const QJsonObject& p : people) {
                if (p.value(QStringLiteral("fullName")).toString().contains(query, Qt::CaseInsensitive))
                    found.append(p);
            }
            return TestResponse::json(found);
        });
    }

    int count(const QByteArray& method, const QString& pattern) const
    {
        return int(member->server.requests(method, pattern).size());
    }

    // Static, so that a test's cleanup can reset the look without a harness.
    static void setLook(bool dark, bool arabic)
    {
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
        L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void shoot(QWidget* root, const QString& name, bool dark, bool arabic)
    {
        settle();
        QTest::qWait(50);
        // The picture and the accessibility check cover the whole window, not root alone.
        root->window()->grab().save(
            screenshotPath(name + QStringLiteral("_") + appearanceName(dark, arabic)));
        expectAccessible(root->window());
    }

    // The page on top of the stack.
    QWidget* top() const { return stack->currentWidget(); }
};

inline QJsonObject contact(const QString& id, const QString& name, const QString& email,
                           const QString& initials = {})
{
    QJsonObject o{{QStringLiteral("fullName"), name},
                  {QStringLiteral("email"), email},
                  {QStringLiteral("initials"), initials}};
    // Without an id the key is left out altogether, while an empty e-mail still goes in as an
    // empty string.
    if (!id.isEmpty())
        o.insert(QStringLiteral("userId"), id);
    return o;
}

} // namespace quorvel::testing
