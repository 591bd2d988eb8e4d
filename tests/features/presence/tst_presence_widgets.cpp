/*
 * Runs the presence widgets against a routed test server and a clock that moves by hand. init()
 * builds the clock, a member scope that reads it and the server routes; the query route answers
 * with what _statuses holds when the request comes in. Drawing is checked by grabbing a widget and
 * comparing single pixels, and the picker through a coroutine that sets a flag once
 * showPresencePicker() has finished. Widgets use the scope and the scope uses the clock, so
 * cleanup() takes them down in that order.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "features/presence/presence_providers.h"
#include "features/presence/ui/presence_widgets.h"
#include "session/session_clock_provider.h"
#include "support/accessibility_check.h"
#include "support/member_scope.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

const QString kQuery = u"/api/presence/query"_s;
const QString kStatus = u"/api/presence/status"_s;

// Grabbing renders the widget afresh on each call. The position counts image pixels, which equal
// widget coordinates at a device pixel ratio of 1.
QColor pixel(QWidget* w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

// Allows up to 7 steps of difference per channel and ignores alpha. The status colours compared
// below are much further apart: #e5484d and #0a7fb0 differ by 219 in red alone.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 && qAbs(a.blue() - b.blue()) < 8;
}

} // namespace

// The presence dots and the status picker on the offscreen platform, with the presence controller of
// the application's providers against the test server.
class PresenceWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colours_data();
    void colours();
    void dotDrawsStatusAndRing_data();
    void dotDrawsStatusAndRing();
    void userDotWatchesAndFollows();
    void pickerChecksTheCurrentStatusAndSetsTheTappedOne_data();
    void pickerChecksTheCurrentStatusAndSetsTheTappedOne();
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();

private:
    // The scope holds a raw pointer to this clock, so it is declared first and outlives _member
    // when the members are destroyed in reverse order.
    std::unique_ptr<ManualClock> _clock;
    std::unique_ptr<MemberScope> _member;
    // Maps user ids to statuses. The query route reads it at request time, so a test may fill it
    // after init().
    QJsonObject _statuses;
};

void PresenceWidgetsTest::init()
{
    // Language and theme are set through static calls and outlast a test. screenshots() and
    // dotDrawsStatusAndRing() change them, so each test starts by setting them again.
    L10n::setLanguage(AppLanguage::english);
    AppTheme::apply(AppTheme::light());
    _clock = std::make_unique<ManualClock>();
    Clock* clock = _clock.get();
    std::vector<ProviderOverride> more;
    // With this override the query delay passes when a test calls advance(), not with real time.
    more.push_back(sessionClockProvider.overrideWithValue(clock));
    _member = std::make_unique<MemberScope>(memberSession(u"Amira Haddad"_s), std::move(more));
    _statuses = {};
    _member->server.routeJson("POST", u"/api/presence/heartbeat"_s, QJsonObject{});
    _member->server.routeJson("POST", kStatus, QJsonObject{});
    _member->server.route("POST", kQuery, [this](const RecordedRequest&) {
        return TestResponse::json(QJsonObject{{u"statuses"_s, _statuses}});
    });
}

void PresenceWidgetsTest::cleanup()
{
    // topLevelWidgets() returns a copy of the list, so deleting widgets does not disturb the loop.
    // This must come before the scope goes, because the user dots were built on a reference to it.
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    _member.reset();
    _clock.reset();
}

void PresenceWidgetsTest::colours_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("colour");
    QTest::newRow("online") << u"online"_s << u"#3ddc84"_s;
    QTest::newRow("away") << u"away"_s << u"#f5a623"_s;
    QTest::newRow("dnd") << u"dnd"_s << u"#e5484d"_s;
    // A call and a meeting share one colour, so only the status text tells them apart.
    QTest::newRow("inCall") << u"inCall"_s << u"#0a7fb0"_s;
    QTest::newRow("inMeeting") << u"inMeeting"_s << u"#0a7fb0"_s;
    QTest::newRow("offline") << u"offline"_s << u"#9aa5b1"_s;
    // Matching is case sensitive: "Online" falls through to the same grey as an unknown or empty
    // status.
    QTest::newRow("other case") << u"Online"_s << u"#9aa5b1"_s;
    QTest::newRow("unknown") << u"busy"_s << u"#9aa5b1"_s;
    QTest::newRow("empty") << QString() << u"#9aa5b1"_s;
}

void PresenceWidgetsTest::colours()
{
    QFETCH(QString, status);
    QFETCH(QString, colour);
    // QColor::name() returns lower-case #rrggbb, so the expected colours must be written that way.
    QCOMPARE(presenceColor(status).name(), colour);
}

void PresenceWidgetsTest::dotDrawsStatusAndRing_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("ring");
    QTest::newRow("light page") << false << false << u"#ffffff"_s;
    QTest::newRow("dark page") << true << false << u"#16202c"_s;
    // Uses the dark theme on purpose: the ring must be the given #123456 and not the #16202c the
    // dark page would bring.
    QTest::newRow("given colour") << true << true << u"#123456"_s;
}

void PresenceWidgetsTest::dotDrawsStatusAndRing()
{
    QFETCH(bool, dark);
    QFETCH(bool, given);
    QFETCH(QString, ring);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QWidget host;
    // A green far from the ring and status colours compared below, so background showing through
    // cannot pass for either.
    host.setStyleSheet(u"background: #00ff00;"_s);
    host.resize(60, 60);
    auto* dot = new PresenceDot(u"dnd"_s, 40,
                                given ? std::optional<QColor>(QColor(u"#123456"_s)) : std::nullopt, &host);
    host.show();
    QCOMPARE(dot->size(), QSize(40, 40));
    QCOMPARE(dot->ringColor().name(), ring);
    QVERIFY(near(pixel(dot, {20, 20}), presenceColor(u"dnd"_s)));
    // One pixel inside the edge at the middle of the top: the ring.
    QVERIFY(near(pixel(dot, {20, 1}), QColor(ring)));
    // The same widget has to paint the new colour, which shows that the status is not fixed at
    // construction.
    dot->setStatus(u"inCall"_s);
    QVERIFY(near(pixel(dot, {20, 20}), presenceColor(u"inCall"_s)));
}

void PresenceWidgetsTest::userDotWatchesAndFollows()
{
    _statuses = {{u"u-7"_s, u"inMeeting"_s}};
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    QList<UserPresenceDot*> dots;
    // Twenty rows of the same user, and one without an id.
    for (int i = 0; i < 20; ++i)
        dots << new UserPresenceDot(*_member->scope, u"u-7"_s, &host);
    auto* nobody = new UserPresenceDot(*_member->scope, QString(), &host);
    for (UserPresenceDot* d : dots)
        row->addWidget(d);
    row->addWidget(nobody);
    host.show();
    QCOMPARE(dots.first()->size(), QSize(UserPresenceDot::kSize, UserPresenceDot::kSize));
    // Until an answer arrives a watched user counts as offline.
    QCOMPARE(dots.first()->status(), u"offline"_s);
    // The watches of all dots are collected during this delay. The clock jump only releases the
    // query; the answer still travels through the event loop, hence the QTRY on the next line.
    _clock->advance(PresenceController::kQueryDelay);
    QTRY_COMPARE(dots.last()->status(), u"inMeeting"_s);
    QCOMPARE(dots.first()->status(), u"inMeeting"_s);
    // A dot without an id stays offline, and the list of ids below shows that it adds nothing to
    // the query.
    QCOMPARE(nobody->status(), u"offline"_s);
    const QList<RecordedRequest> queries = _member->server.requests("POST", kQuery);
    // Twenty dots for u-7 lead to one request, and its userIds holds u-7 once.
    QCOMPARE(queries.size(), 1);
    QCOMPARE(queries.first().json().toObject().value(u"userIds"_s).toArray(), QJsonArray({u"u-7"_s}));
}

void PresenceWidgetsTest::pickerChecksTheCurrentStatusAndSetsTheTappedOne_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("checkedRow");
    QTest::addColumn<QString>("tap");
    QTest::addColumn<QString>("sent");
    QTest::newRow("auto to dnd") << u"auto"_s << u"presenceAuto"_s << u"presenceDnd"_s << u"dnd"_s;
    // "auto" is a status of its own: it has a row to check and is sent as text like the others.
    QTest::newRow("away to auto") << u"away"_s << u"presenceAway"_s << u"presenceAuto"_s << u"auto"_s;
    QTest::newRow("dnd to away") << u"dnd"_s << u"presenceDnd"_s << u"presenceAway"_s << u"away"_s;
}

void PresenceWidgetsTest::pickerChecksTheCurrentStatusAndSetsTheTappedOne()
{
    QFETCH(QString, current);
    QFETCH(QString, checkedRow);
    QFETCH(QString, tap);
    QFETCH(QString, sent);
    const std::shared_ptr<PresenceController> controller = _member->scope->read(presenceControllerProvider);
    waitTask(controller->setManual(current));
    // Counted after setManual() has finished, so a post made while preparing is not taken for the
    // one caused by the tap. With one earlier post, the wait further down is for the second.
    const qsizetype before = _member->server.requests("POST", kStatus).size();
    QWidget window;
    window.resize(480, 640);
    window.show();
    bool closed = false;
    // The coroutine takes pointers as parameters instead of capturing, because parameters are
    // copied into the coroutine frame while captures stay in the lambda object.
    auto open = [](QWidget* w, ProviderScope* scope, bool* flag) -> QCoro::Task<> {
        co_await showPresencePicker(w, *scope);
        *flag = true;
    };
    spawn(open(&window, _member->scope.get(), &closed));
    QWidget* picker = nullptr;
    // The picker opens as a descendant of the window and may need a few turns of the event loop to
    // appear.
    QTRY_VERIFY((picker = window.findChild<QWidget*>(u"presencePicker"_s)) != nullptr);
    const QStringList titles = [&] {
        QStringList out;
        for (KitText* t : picker->findChildren<KitText*>())
            out << t->text();
        return out;
    }();
    QVERIFY(titles.contains(u"Set your status"_s));
    QVERIFY(titles.contains(u"Shown automatically as online / in a call / in a meeting"_s));
    const QList<QWidget*> checks = picker->findChildren<QWidget*>(u"presenceCurrent"_s);
    QCOMPARE(checks.size(), 1);
    // The check mark carries the same object name in any row, so its parent's name tells which row
    // is marked.
    QCOMPARE(checks.first()->parentWidget()->objectName(), checkedRow);
    QVERIFY(expectAccessible(picker));

    auto* row = picker->findChild<TapCard*>(tap);
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);
    // The flag is set only after showPresencePicker() returns, so this proves that the tap alone
    // closes the picker.
    QTRY_VERIFY(closed);
    QCOMPARE(controller->manual(), sent);
    // The controller already holds the new status here, but the request may reach the server
    // later, so it is waited for before its body is read.
    QVERIFY(_member->server.waitForRequest("POST", kStatus, int(before) + 1));
    QCOMPARE(_member->server.requests("POST", kStatus).last().json().toObject(),
             QJsonObject({{u"manualStatus"_s, sent}}));
}

void PresenceWidgetsTest::screenshots()
{
    // Both columns are supplied by addAppearanceRows() in screenshots_data().
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const std::shared_ptr<PresenceController> controller = _member->scope->read(presenceControllerProvider);
    waitTask(controller->setManual(u"away"_s));
    QWidget window;
    window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    window.setObjectName(u"page"_s);
    window.resize(420, 520);
    auto* dots = new QHBoxLayout(&window);
    dots->setAlignment(Qt::AlignTop);
    for (const QString& s : {u"online"_s, u"away"_s, u"dnd"_s, u"inCall"_s, u"inMeeting"_s, u"offline"_s})
        dots->addWidget(new PresenceDot(s, 24, std::nullopt, &window));
    window.show();
    bool closed = false;
    auto open = [](QWidget* w, ProviderScope* scope, bool* flag) -> QCoro::Task<> {
        co_await showPresencePicker(w, *scope);
        *flag = true;
    };
    spawn(open(&window, _member->scope.get(), &closed));
    KitModalSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = window.findChild<KitModalSheet*>()) != nullptr);
    // The sheet is found as soon as it exists; this lets the event loop run on so that it can be
    // painted before the grab.
    QTest::qWait(50);
    QVERIFY(window.grab().save(screenshotPath(u"presence_picker_"_s + appearanceName(dark, arabic))));
    sheet->dismiss();
    // The coroutine holds pointers to window and closed, both locals of this function, so it has
    // to finish before they go out of scope.
    QTRY_VERIFY(closed);
}

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp and not in
// a header.
QTEST_MAIN(PresenceWidgetsTest)
#include "tst_presence_widgets.moc"
