/*
 * Tests the screen that lists what other people share with the member, against a test server that
 * answers by source id. The fixtures build sources, meetings and tasks with times relative to one
 * fixed moment, which the screen gets through a manual clock. The first tests call the screen's
 * helpers and the record types directly with table rows. The others open the screen in a window,
 * wait for the sources and then the lists to load, and check cards, links, request counts and
 * failures.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/util/json_read.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_badge.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "features/documents/ui/shared_with_me_screen.h"
#include "features/meetings/realtime/realtime_providers.h"
#include "features/meetings/ui/meeting_detail_screen.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/page_window.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kSources = u"/api/meetings/shared-with-me/sources"_s;
const QString kMeetings = u"/api/meetings/shared-with-me/meetings"_s;
const QString kTasks = u"/api/meetings/shared-with-me/tasks"_s;
// Now, for every test: 10:00 local time on 14 December 2026.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0));

// An ISO time the given number of days from the fixed date, at a full hour, local with its offset.
// at(-1) is 13 December at 9:00 and at(3, 17) is 17 December at 17:00.
QString at(int days, int hour = 9)
{
    return json::localIsoWithOffset(QDateTime(kNow.date().addDays(days), QTime(hour, 0)));
}

QJsonObject source(const QString& id, const QString& name, const QString& email = {})
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"email"_s, email}};
}

// An empty start makes a session without a start time, which differs from an empty list, a meeting
// without sessions. The role is the one the owner holds; the screen must not give it to the
// reader.
QJsonObject meeting(const QString& id, const QString& title, const QStringList& starts,
                    const QString& workspace = u"Northwind Board"_s)
{
    QJsonArray sessions;
    for (const QString& s : starts)
        sessions.append(s.isEmpty() ? QJsonObject{{u"sessionTitle"_s, u"Day"_s}}
                                    : QJsonObject{{u"sessionTitle"_s, u"Day"_s}, {u"sessionStart"_s, s}});
    return {{u"meetingId"_s, id},
            {u"meetingTitle"_s, title},
            {u"workspaceNames"_s, QJsonArray{workspace}},
            {u"isPublished"_s, true},
            {u"participantRole"_s, u"Organizer"_s},
            {u"sessions"_s, sessions}};
}

// Due on 17 December at 17:00 in every case. The meeting id need not be among the shared meetings,
// and some tests rely on that.
QJsonObject task(const QString& kind, const QString& title, const QString& meetingId,
                 const QString& status = u"Pending"_s)
{
    return {{u"kind"_s, kind},     {u"title"_s, title},      {u"subtitle"_s, u"Board of Directors"_s},
            {u"status"_s, status}, {u"dueIso"_s, at(3, 17)}, {u"meetingId"_s, meetingId}};
}

// Each source's meetings and tasks, by source id.
struct Shared {
    QHash<QString, QJsonArray> meetings;
    QHash<QString, QJsonArray> tasks;
};

Shared twoPeople()
{
    Shared s;
    // The three meetings stand for the three cases of the date: one with a session still to come,
    // one with past sessions only, and one without a time and without a title.
    s.meetings[u"daniel"_s] = {meeting(u"brd-12"_s, u"Board — December"_s, {at(-1), at(1)}),
                               meeting(u"aud-q4"_s, u"Audit Committee Q4"_s, {at(-7), at(-1)}),
                               meeting(u"ws-0"_s, QString(), {QString()})};
    // Four ways a task can or can't link to a meeting: a signature for a listed meeting, a
    // signature for one not listed, a kind that differs by its capital letter, and a review.
    s.tasks[u"daniel"_s] = {task(u"signature"_s, u"Sign the October minutes"_s, u"brd-12"_s),
                            task(u"signature"_s, u"Sign the charter"_s, u"elsewhere"_s, u"Overdue"_s),
                            task(u"Signature"_s, u"Countersign"_s, u"brd-12"_s, u"Signed"_s),
                            task(u"review"_s, u"Review the agenda"_s, u"brd-12"_s, u"InProgress"_s)};
    s.meetings[u"omar"_s] = {meeting(u"str-01"_s, u"Strategy Offsite"_s, {at(20)})};
    return s;
}

// Holds the member with the test server, the clock and the screen. The realtime provider is
// overridden to give a null service, so opening a meeting's detail page involves no live updates.
struct Harness : PageWindow {
    MemberScope member{
        memberSession(u"Sofia Lindqvist"_s, u"sofia"_s, u"sofia.lindqvist@northwind.example"_s),
        {meetingRealtimeServiceProvider.overrideWith(
            [](Ref&) { return std::shared_ptr<MeetingRealtimeService>(); })}};
    ManualClock clock{kNow.toUTC()};
    QPointer<SharedWithMeScreen> screen;

    Harness(const QJsonArray& sources, const Shared& shared)
    {
        TestOrgServer& server = member.server;
        server.routeJson("GET", kSources, sources);
        // The handlers answer long after the constructor has returned, when the fixture passed in
        // may be gone, so each keeps its own copy.
        server.route("GET", kMeetings, [shared](const RecordedRequest& r) {
            return TestResponse::json(
                QJsonObject{{u"meetings"_s, shared.meetings.value(r.queryValue(u"sourceId"_s))}});
        });
        server.route("GET", kTasks, [shared](const RecordedRequest& r) {
            return TestResponse::json(
                QJsonObject{{u"tasks"_s, shared.tasks.value(r.queryValue(u"sourceId"_s))}});
        });
        showWindow(QSize(900, 1100));
    }
    // The screen uses the member's scope and a pointer to the clock. Both are destroyed before the
    // PageWindow base, so the pages must be closed first.
    ~Harness() { closePages(); }

    // Returns without settling, so that a test can act while the first requests are still on their
    // way.
    SharedWithMeScreen* openScreen()
    {
        screen = open(new SharedWithMeScreen(*member.scope, &clock));
        return screen;
    }
    // Loading has two stages, the sources and then the lists of the selected one, and both must be
    // over. If nothing is loading it returns at once, so after starting a reload some tests first
    // wait for its request.
    void waitForData() const
    {
        QTRY_VERIFY(!screen->isLoadingSources() && !screen->isLoadingData());
        settle();
    }
    int requests(const QString& path) const { return int(member.server.requests("GET", path).size()); }
    // The chips share one object name and are told apart by their sourceId property. Null when no
    // visible chip has the id.
    QAbstractButton* chip(const QString& id) const
    {
        for (auto* c : screen->findChildren<QAbstractButton*>(u"sharedSourceChip"_s)) {
            if (c->isVisibleTo(screen) && c->property("sourceId").toString() == id)
                return c;
        }
        return nullptr;
    }
    // The visible cards with this object name; hidden ones are not counted.
    QList<AppListCard*> cards(const QString& name) const
    {
        QList<AppListCard*> out;
        for (auto* c : screen->findChildren<AppListCard*>(name)) {
            if (c->isVisibleTo(screen))
                out.append(c);
        }
        return out;
    }
};

QStringList ids(const QList<MeetingInvitation>& meetings)
{
    QStringList out;
    for (const MeetingInvitation& m : meetings)
        out.append(m.meetingId);
    return out;
}

} // namespace

class SharedWithMeScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void initials_data();
    void initials();
    void statusColours_data();
    void statusColours();
    void meetingWhen_data();
    void meetingWhen();
    void records();

    void oneSourceLoadsWithoutATap();
    void switchingDropsTheLateAnswer();
    void meetingCards();
    void taskLinks();
    void sharedMeetingOpensViewOnly();
    void refreshReloadsTheDataNotTheSources();
    void nothingShared();
    void failuresAreNotShownAsNothingShared();

    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

// Two or more words give the first letters of the first and the last word: "maria de la Cruz"
// becomes MC. A single word gives its first two letters, as does an email address, and blank text
// a question mark.
void SharedWithMeScreenTest::initials_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two words") << u"Daniel Okafor"_s << u"DO"_s;
    QTest::newRow("three words") << u"  maria  de la Cruz "_s << u"MC"_s;
    QTest::newRow("one word") << u"amira"_s << u"AM"_s;
    QTest::newRow("one letter") << u"q"_s << u"Q"_s;
    QTest::newRow("e-mail") << u"omar.farouk@northwind.example"_s << u"OM"_s;
    QTest::newRow("tabs and line breaks") << u"Sofia\t\nLindqvist"_s << u"SL"_s;
    QTest::newRow("blank") << u"   "_s << u"?"_s;
}

void SharedWithMeScreenTest::initials()
{
    QFETCH(QString, display);
    QFETCH(QString, expected);
    QCOMPARE(SharedWithMeScreen::_initials(display), expected);
}

// The status is free text, matched by the words it contains and without case. Red is tried before
// green, and a text that matches neither is grey, as is an empty one.
void SharedWithMeScreenTest::statusColours_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("tone"); // red, green or grey
    QTest::newRow("overdue in capitals") << u"OVERDUE"_s << u"red"_s;
    QTest::newRow("signed") << u"Signed"_s << u"green"_s;
    QTest::newRow("declined and approved: the first test wins") << u"Declined, approved"_s << u"red"_s;
    QTest::newRow("rejected") << u"rejected"_s << u"red"_s;
    QTest::newRow("completed") << u"Completed"_s << u"green"_s;
    QTest::newRow("unsigned contains signed") << u"Unsigned"_s << u"green"_s;
    QTest::newRow("pending") << u"Pending"_s << u"grey"_s;
    QTest::newRow("empty") << QString() << u"grey"_s;
}

void SharedWithMeScreenTest::statusColours()
{
    QFETCH(QString, status);
    QFETCH(QString, tone);
    const QColor light = SharedWithMeScreen::_statusColor(status, false);
    const QColor dark = SharedWithMeScreen::_statusColor(status, true);
    if (tone == "red"_L1) {
        // Red is checked by its lead over the other two channels, more than 60 each, so the exact
        // shade may change. Green and grey are compared with the palette.
        for (const QColor& c : {light, dark})
            QVERIFY(c.red() > c.green() + 60 && c.red() > c.blue() + 60);
        // A pale red in the light theme, a dark red in the dark one.
        QVERIFY(light.lightness() > dark.lightness() + 40);
    } else if (tone == "green"_L1) {
        QCOMPARE(light, QColor(KitPalette::kGreen));
        QCOMPARE(dark, QColor(KitPalette::kGreen));
    } else {
        QCOMPARE(light, KitPalette::light().muted);
        QCOMPARE(dark, KitPalette::dark().muted);
    }
}

// The earliest session still to come wins. If there is none, the latest past one is taken, and
// without start times there is no date. Seen from 14 December, 9 and 2 days ahead give the 16th,
// and 1 and 7 days back give the 13th.
void SharedWithMeScreenTest::meetingWhen_data()
{
    QTest::addColumn<QStringList>("starts");
    QTest::addColumn<QString>("when"); // the date text, empty for none
    QTest::newRow("yesterday and tomorrow") << QStringList{at(-1), at(1)} << u"Dec 15, 2026"_s;
    QTest::newRow("two ahead, the earlier wins") << QStringList{at(9), at(2)} << u"Dec 16, 2026"_s;
    QTest::newRow("last week and yesterday") << QStringList{at(-1), at(-7)} << u"Dec 13, 2026"_s;
    QTest::newRow("no session times") << QStringList{QString(), QString()} << QString();
    QTest::newRow("no sessions") << QStringList{} << QString();
    // 14 + 20 is 34, three days past the end of December, which crosses both the month and the
    // year.
    QTest::newRow("next month, no leading zero") << QStringList{at(20)} << u"Jan 3, 2027"_s;
}

void SharedWithMeScreenTest::meetingWhen()
{
    QFETCH(QStringList, starts);
    QFETCH(QString, when);
    const MeetingInvitation m = MeetingInvitation::fromJson(meeting(u"m"_s, u"M"_s, starts));
    const QDateTime found = SharedWithMeScreen::_meetingWhen(m, kNow);
    // An invalid time stands for no date and is turned into the empty text of the table.
    QCOMPARE(found.isValid() ? SharedWithMeScreen::_dateText(found) : QString(), when);
}

void SharedWithMeScreenTest::records()
{
    QCOMPARE(SharedSource::fromJson(source(u"s"_s, u"  Dana Ruiz "_s, u"d@x.org"_s)).display(),
             u"Dana Ruiz"_s);
    // A name of blanks counts as none, so the email is displayed, trimmed as well.
    QCOMPARE(SharedSource::fromJson(source(u"s"_s, u"  "_s, u" d@x.org "_s)).display(), u"d@x.org"_s);
    const SharedTask t = SharedTask::fromJson(task(u"Signature"_s, u"T"_s, u"m"_s));
    // The kind is compared with its case: "Signature" is not a signature task, "signature" is.
    QVERIFY(!t.isSignature());
    QVERIFY(SharedTask::fromJson(task(u"signature"_s, u"T"_s, u"m"_s)).isSignature());
    QCOMPARE(t.due(), QDateTime(kNow.date().addDays(3), QTime(17, 0)));
    // A due text that isn't a date gives an invalid time.
    QVERIFY(!SharedTask::fromJson(QJsonObject{{u"dueIso"_s, u"soon"_s}}).due().isValid());
}

void SharedWithMeScreenTest::oneSourceLoadsWithoutATap()
{
    Harness h(QJsonArray{source(u"daniel"_s, u"Daniel Okafor"_s)}, twoPeople());
    h.openScreen();
    h.waitForData();
    // No chip was clicked: the source was selected when the sources arrived.
    QCOMPARE(h.screen->selected()->id, u"daniel"_s);
    QCOMPARE(ids(h.screen->meetings()), (QStringList{u"brd-12"_s, u"aud-q4"_s, u"ws-0"_s}));
    QCOMPARE(h.screen->tasks().size(), 4);
    QCOMPARE(h.member.server.lastRequest("GET", kMeetings).queryValue(u"sourceId"_s), u"daniel"_s);
    QTest::mouseClick(h.chip(u"daniel"_s), Qt::LeftButton);
    h.settle();
    // Clicking the chip already selected loads nothing anew and leaves it checked.
    QCOMPARE(h.requests(kMeetings), 1);
    QCOMPARE(h.requests(kTasks), 1);
    QVERIFY(h.chip(u"daniel"_s)->isChecked());
}

void SharedWithMeScreenTest::switchingDropsTheLateAnswer()
{
    Harness h(QJsonArray{source(u"daniel"_s, u"Daniel Okafor"_s), source(u"omar"_s, u"Omar Farouk"_s)},
              twoPeople());
    // Daniel's meetings, asked for first, come back last.
    h.member.server.setFault("GET", kMeetings, RouteFault::delayed(600ms).times(1));
    h.openScreen();
    // The switch must wait until the first source's request has reached the server. It uses up the
    // single delay, so the second source is answered promptly.
    QTRY_COMPARE(h.requests(kMeetings), 1);
    h.settle();
    QTest::mouseClick(h.chip(u"omar"_s), Qt::LeftButton);
    // Both lists go at once and the spinner shows.
    QVERIFY(h.screen->meetings().isEmpty() && h.screen->tasks().isEmpty());
    h.settle();
    QVERIFY(h.shown(u"sharedDataLoading"_s));
    QTRY_COMPARE(ids(h.screen->meetings()), QStringList{u"str-01"_s});
    // Daniel's late answer has arrived by now and changed nothing.
    QTest::qWait(900);
    QCOMPARE(ids(h.screen->meetings()), QStringList{u"str-01"_s});
    QCOMPARE(h.screen->selected()->id, u"omar"_s);
    // The late answer must not touch the loading state either, not just the lists.
    QVERIFY(!h.screen->isLoadingData());
}

void SharedWithMeScreenTest::meetingCards()
{
    Harness h(QJsonArray{source(u"daniel"_s, u"Daniel Okafor"_s)}, twoPeople());
    h.openScreen();
    h.waitForData();
    const QList<AppListCard*> cards = h.cards(u"sharedMeetingCard"_s);
    QCOMPARE(cards.size(), 3);
    // A missing label and an empty one both read as an empty text here.
    const auto textIn = [](QWidget* card, const QString& name) {
        auto* t = card->findChild<KitText*>(name);
        return t ? t->text() : QString();
    };
    const auto when = [](QWidget* card) { return card->findChild<AppPill*>(u"sharedMeetingWhen"_s)->text(); };
    // The sessions are yesterday and tomorrow; the coming one decides both the date and the pill.
    QCOMPARE(textIn(cards[0], u"sharedMeetingDate"_s), u"Dec 15, 2026"_s);
    QCOMPARE(when(cards[0]), u"Upcoming"_s);
    QCOMPARE(textIn(cards[0], u"sharedMeetingWorkspace"_s), u"Northwind Board"_s);
    QCOMPARE(textIn(cards[1], u"sharedMeetingDate"_s), u"Dec 13, 2026"_s);
    QCOMPARE(when(cards[1]), u"Past"_s);
    QCOMPARE(textIn(cards[2], u"sharedMeetingTitle"_s), u"Untitled meeting"_s);
    QCOMPARE(textIn(cards[2], u"sharedMeetingDate"_s), QString());
    // Without a session time there is no date on the card, and the pill falls to "Past".
    QCOMPARE(when(cards[2]), u"Past"_s);
}

void SharedWithMeScreenTest::taskLinks()
{
    Harness h(QJsonArray{source(u"daniel"_s, u"Daniel Okafor"_s)}, twoPeople());
    h.openScreen();
    h.waitForData();
    const QList<AppListCard*> cards = h.cards(u"sharedTaskCard"_s);
    QCOMPARE(cards.size(), 4);
    // Only the signature task of a loaded shared meeting links to it.
    const QList<bool> linked{true, false, false, false};
    // The third task has the badge of an ordinary task although it reads "Signature", since the
    // kind must match exactly. The second keeps the signature badge: a missing link doesn't change
    // what the task is.
    const QList<QColor> badges{QColor(0xFFE8710A), QColor(0xFFE8710A), QColor(KitPalette::kPurple),
                               QColor(KitPalette::kPurple)};
    for (int i = 0; i < 4; ++i) {
        // The tap and the chevron have to agree, so that a card doesn't promise a link it lacks or
        // hide one it has.
        QCOMPARE(cards[i]->isTappable(), linked[i]);
        QCOMPARE(cards[i]->findChild<QWidget*>(u"sharedTaskChevron"_s) != nullptr, linked[i]);
        QCOMPARE(cards[i]->findChild<AppIconBadge*>(u"sharedTaskBadge"_s)->color(), badges[i]);
    }
    QCOMPARE(cards[2]->findChild<AppIconBadge*>(u"sharedTaskBadge"_s)->icon(), AppIcon::checklist);
    QCOMPARE(cards[0]->findChild<AppIconBadge*>(u"sharedTaskBadge"_s)->icon(), AppIcon::edit);
    QCOMPARE(cards[1]->findChild<AppPill*>(u"sharedTaskStatus"_s)->text(), u"Overdue"_s);
    QCOMPARE(cards[0]->findChild<KitText*>(u"sharedTaskDue"_s)->text(), u"Due Dec 17, 2026"_s);

    // The meeting "elsewhere" is not in the loaded list, so a click on its task stays on this
    // screen.
    QTest::mouseClick(cards[1], Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(h.stack->currentWidget(), h.screen.data());
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, QPoint(20, 20));
    auto* detail = qobject_cast<MeetingDetailScreen*>(h.stack->currentWidget());
    QVERIFY(detail);
    QCOMPARE(detail->meeting().meetingId, u"brd-12"_s);
}

void SharedWithMeScreenTest::sharedMeetingOpensViewOnly()
{
    Harness h(QJsonArray{source(u"daniel"_s, u"Daniel Okafor"_s)}, twoPeople());
    h.openScreen();
    h.waitForData();
    QTest::mouseClick(h.cards(u"sharedMeetingCard"_s).first(), Qt::LeftButton, {}, QPoint(20, 20));
    auto* detail = qobject_cast<MeetingDetailScreen*>(h.stack->currentWidget());
    QVERIFY(detail);
    h.settle();
    // The owner organises it, yet the reader gets no answer, start, join or publish controls.
    QVERIFY(detail->meeting().isAccessOnly());
    // The fixture gives the role "Organizer", so "Observer" shows that the role sent by the server
    // was not taken over for the reader.
    QCOMPARE(detail->findChild<AppPill*>(u"viewOnlyPill"_s)->text(), u"View only · Observer"_s);
    QVERIFY(detail->findChild<QWidget*>(u"accessOnlySection"_s));
    QVERIFY(!detail->findChild<QWidget*>(u"responseSection"_s));
    QVERIFY(!detail->findChild<QWidget*>(u"publishButton"_s));
    QVERIFY(!detail->findChild<QWidget*>(u"sessionAction_0"_s));
}

void SharedWithMeScreenTest::refreshReloadsTheDataNotTheSources()
{
    Harness h(QJsonArray{source(u"daniel"_s, u"Daniel Okafor"_s)}, twoPeople());
    h.openScreen();
    h.waitForData();
    h.screen->setFocus();
    QTest::keyClick(h.screen, Qt::Key_F5);
    // Waits for the second request before waiting for the data, which would otherwise return at
    // once if loading hadn't begun.
    QTRY_COMPARE(h.requests(kMeetings), 2);
    h.waitForData();
    h.shown<QAbstractButton>(u"sharedRefresh"_s)->click();
    // The lists were loaded on opening, by F5 and by the button, three times in all.
    QTRY_COMPARE(h.requests(kTasks), 3);
    h.waitForData();
    // Both ways of refreshing keep the list of sources as it was first loaded.
    QCOMPARE(h.requests(kSources), 1);
    QCOMPARE(h.cards(u"sharedMeetingCard"_s).size(), 3);
}

void SharedWithMeScreenTest::nothingShared()
{
    // Sources without an id are no sources.
    Harness h(QJsonArray{source(QString(), u"Nobody"_s)}, twoPeople());
    h.openScreen();
    h.waitForData();
    QVERIFY(h.shown(u"sharedEmpty"_s));
    QVERIFY(!h.shown(u"sharedFailure"_s));
    // With no source left after the one without an id is dropped, no list is asked for.
    QCOMPARE(h.requests(kMeetings), 0);
}

void SharedWithMeScreenTest::failuresAreNotShownAsNothingShared()
{
    Harness h(QJsonArray{source(u"daniel"_s, u"Daniel Okafor"_s)}, twoPeople());
    // The server is gone: every connection is dropped unanswered.
    h.member.server.setFault("GET", kSources, RouteFault::dropConnection());
    h.openScreen();
    h.waitForData();
    QVERIFY(!h.shown(u"sharedEmpty"_s));
    QCOMPARE(h.text(u"sharedFailureText"_s), u"Couldn’t load what was shared with you."_s);
    h.member.server.clearFaults();
    // As the sources had failed, this retry loads them again and goes on to the lists of the
    // source found.
    h.click(u"sharedRetry"_s);
    h.waitForData();
    QCOMPARE(h.cards(u"sharedMeetingCard"_s).size(), 3);

    // A source's lists failing: the failure with Retry, not two empty sections.
    const int sourceLoads = h.requests(kSources);
    h.member.server.setFault("GET", kTasks, RouteFault::withStatus(404).times(1));
    h.screen->refresh();
    h.waitForData();
    QVERIFY(!h.shown(u"sharedNoMeetings"_s));
    // The meetings were answered without a fault, but one failed list counts as a failure of both,
    // and neither is shown.
    QVERIFY(h.screen->meetings().isEmpty());
    QCOMPARE(h.text(u"sharedFailureText"_s), u"Couldn’t load what was shared with you."_s);
    h.click(u"sharedRetry"_s);
    h.waitForData();
    QCOMPARE(h.cards(u"sharedTaskCard"_s).size(), 4);
    // This retry repeats the lists of the selected source and leaves the sources alone.
    QCOMPARE(h.requests(kSources), sourceLoads);
}

void SharedWithMeScreenTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // The harness is passed in because each block below has its own. Waiting for the data first
    // keeps the spinner out of the picture, and the accessibility check runs on the same state
    // that is saved.
    const auto shoot = [&](Harness& h, const QString& name) {
        h.waitForData();
        QTest::qWait(50);
        QVERIFY(expectAccessible(&h.window));
        QVERIFY(h.window.grab().save(screenshotPath(name + u'_' + appearanceName(dark, arabic))));
    };
    // Called before the screen is opened, so the page is built in the language and theme of the
    // row.
    const auto appearance = [&](Harness& h) {
        waitTask(h.member.scope->read(localeControllerProvider.notifier)
                     .set(arabic ? AppLanguage::arabic : AppLanguage::english));
        AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    };
    {
        // The second source has a blank name, so the picture also covers a chip that falls back on
        // the email. The braces close this harness, window and pages included, before the next one
        // is made.
        Harness h(
            QJsonArray{source(u"daniel"_s, u"Daniel Okafor"_s), source(u"omar"_s, u" "_s, u"omar@x.org"_s)},
            twoPeople());
        appearance(h);
        h.openScreen();
        shoot(h, u"shared_with_me_sections"_s);
    }
    {
        Harness h(QJsonArray{}, {});
        appearance(h);
        h.openScreen();
        shoot(h, u"shared_with_me_empty"_s);
    }
    {
        Harness h(QJsonArray{}, {});
        // Standing fault without a limit, so the failure view is still there when the picture is
        // taken.
        h.member.server.setFault("GET", kSources, RouteFault::withStatus(404));
        appearance(h);
        h.openScreen();
        shoot(h, u"shared_with_me_failure"_s);
    }
}

QTEST_MAIN(SharedWithMeScreenTest)
#include "tst_shared_with_me_screen.moc"
