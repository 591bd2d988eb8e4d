/*
 * Checks a meeting's seating plan along its whole path: JSON is read into a MeetingSeating, the
 * repository fetches one from a local test server and logs the outcome, and the chart draws it and
 * lets the user zoom and pan. The helpers in the unnamed namespace build server answers and
 * flatten results into short texts, so that one data row can hold a whole expectation. Language,
 * theme and diagnostics log are shared by the process: init() sets the first two again before each
 * test, while the tests that read the log clear it themselves.
 */
#include "core/diag/diag_log.h"
#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_text.h"
#include "features/meetings/seating_repository.h"
#include "features/meetings/ui/seating_chart_view.h"
#include "org_server/test_org_server.h"
#include "support/accessibility_check.h"
#include "support/org_client.h"
#include "support/screenshots.h"
#include "task_wait.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::testing;

namespace {

// QJsonDocument has separate constructors for objects and lists, hence the two branches. A value
// that is neither goes through toArray() and ends up as "[]".
QString compact(const QJsonValue& v)
{
    return QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                          : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
}

// A plan answer with the layout and the assignments as JSON held in text.
QJsonObject answer(const QString& shape, const QJsonArray& seats, const QJsonArray& assignments = {},
                   const QJsonValue& mine = QJsonValue::Null, bool enabled = true)
{
    QJsonObject layout{{u"seats"_s, seats}};
    // An empty shape leaves the key out altogether, which lets a row check that the reader falls
    // back to "boardroom".
    if (!shape.isEmpty())
        layout.insert(u"shape"_s, shape);
    // mine is a QJsonValue rather than a string so that rows can send text, a number or null.
    return {{u"seatingEnabled"_s, enabled},
            {u"roomProfileName"_s, u"Harbour House — Board Room 3"_s},
            {u"layoutJson"_s, compact(layout)},
            {u"assignmentsJson"_s, compact(assignments)},
            {u"mySeatId"_s, mine}};
}

QJsonObject seat(const QString& id, double x, double y)
{
    return {{u"id"_s, id}, {u"x"_s, x}, {u"y"_s, y}};
}

// An undefined name leaves the key out, while a null name is sent as an explicit null. The reader
// rows need both cases.
QJsonObject assignment(const QString& seatId, const QString& email, const QJsonValue& name)
{
    QJsonObject a{{u"seatId"_s, seatId}, {u"participantEmail"_s, email}};
    if (!name.isUndefined())
        a.insert(u"name"_s, name);
    return a;
}

QString seatsText(const MeetingSeating& s)
{
    QStringList out;
    for (const Seat& seat : s.seats)
        out.append(u"%1@%2,%3"_s.arg(seat.id).arg(seat.x).arg(seat.y));
    return out.join(u' ');
}

QString occupantsText(const MeetingSeating& s)
{
    QStringList out;
    for (auto it = s.occupants.cbegin(); it != s.occupants.cend(); ++it)
        out.append(u"%1=%2/%3"_s.arg(it.key(), it->name, it->email));
    // Sorted so that the expected text does not depend on the order in which the container yields
    // its keys.
    out.sort();
    return out.join(u' ');
}

// Compares channel by channel with an inclusive tolerance and ignores alpha. With a tolerance of
// 3, an expected 0xF4 accepts 0xF1 to 0xF7.
bool near(QRgb actual, QColor expected, int tolerance = 14)
{
    const QColor a = QColor::fromRgb(actual);
    return std::abs(a.red() - expected.red()) <= tolerance &&
           std::abs(a.green() - expected.green()) <= tolerance &&
           std::abs(a.blue() - expected.blue()) <= tolerance;
}

QImage chartImage(const MeetingSeating& plan, int width)
{
    // The drawing is 0.68 times as high as it is wide: 500 gives 340, 200 gives 136. The white
    // fill makes pixels that the chart leaves unpainted recognisable.
    QImage image(width, qRound(width * 0.68), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    SeatingChart::paint(painter, plan, width);
    return image;
}

QStringList seatingLines()
{
    QStringList out;
    for (const QString& line : DiagLog::instance().lines()) {
        // Cuts off whatever stands before the tag, so that the tests compare only the message
        // itself.
        if (line.contains("[seating]"_L1))
            out.append(line.mid(line.indexOf("[seating]"_L1)));
    }
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. init() runs before each row as well, so a row cannot inherit the language or theme
// that screenshots() switched to.
class SeatingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        L10n::setLanguage(AppLanguage::english);
        AppTheme::apply(AppTheme::light());
    }

    void reader_data();
    void reader();
    void initials_data();
    void initials();
    void fetch_data();
    void fetch();
    void fetchSurvivesAFailingServer();
    void chartGeometry_data();
    void chartGeometry();
    void viewTitlesAndZoom();
    // The rows must bring the dark and arabic columns, which screenshots() fetches by name.
    void screenshots_data() { addAppearanceRows(); }
    void screenshots();
};

void SeatingTest::reader_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<QString>("occupants");
    QTest::addColumn<QString>("mine"); // "-": none
    QTest::addColumn<int>("mySeat");   // 0: none

    const QJsonArray three{seat(u"a"_s, 100, 200), seat(u"b"_s, 300, 200), seat(u"c"_s, 500, 200)};
    // Seat c is third in the list, so the expected number is 3.
    QTest::newRow("full") << answer(u"round"_s, three, {assignment(u"b"_s, u"d@x.org"_s, u"Daniel Okafor"_s)},
                                    u"c"_s)
                          << true << u"round"_s << u"a@100,200 b@300,200 c@500,200"_s
                          << u"b=Daniel Okafor/d@x.org"_s << u"c"_s << 3;
    // A numeric id becomes text, numeric text becomes a coordinate, and a null coordinate counts
    // as 0.
    QTest::newRow("seat id number, x text, y null")
        << answer(u"round"_s, {QJsonObject{{u"id"_s, 7}, {u"x"_s, u"120.5"_s}, {u"y"_s, QJsonValue::Null}}})
        << true << u"round"_s << u"7@120.5,0"_s << QString() << u"-"_s << 0;
    // Only the seat with a usable id survives, and bad entries before it do not stop the reading.
    QTest::newRow("skipped seats: not an object, null id, no id")
        << answer(QString(),
                  {1, QJsonObject{{u"id"_s, QJsonValue::Null}}, QJsonObject{{u"x"_s, 3}}, seat(u"s"_s, 1, 2)})
        << true << u"boardroom"_s << u"s@1,2"_s << QString() << u"-"_s << 0;
    // The shape is kept as sent, without folding its case.
    QTest::newRow("shape differs in case only")
        << answer(u"Round"_s, three) << true << u"Round"_s << u"a@100,200 b@300,200 c@500,200"_s << QString()
        << u"-"_s << 0;
    // Of six entries two survive. Those without an e-mail or a seat id and the bare 5 are dropped.
    // A missing or null name falls back to the e-mail, and the later entry for c replaces the
    // earlier one whole, so "First" does not linger as its name.
    QTest::newRow("assignments: no e-mail, no name, null name, later wins")
        << answer(u"ushape"_s, three,
                  {assignment(u"a"_s, QString(), u"Nobody"_s),
                   QJsonObject{{u"participantEmail"_s, u"x@x.org"_s}},
                   assignment(u"b"_s, u"karim.nasser@northwind.example"_s, QJsonValue::Undefined),
                   assignment(u"c"_s, u"first@x.org"_s, u"First"_s),
                   assignment(u"c"_s, u"second@x.org"_s, QJsonValue::Null), 5})
        << true << u"ushape"_s << u"a@100,200 b@300,200 c@500,200"_s
        << u"b=karim.nasser@northwind.example/karim.nasser@northwind.example c=second@x.org/second@x.org"_s
        << u"-"_s << 0;
    // The id is kept even though no seat carries it; only the seat number is absent.
    QTest::newRow("my seat matches no seat")
        << answer(u"oval"_s, three, {}, u"zz"_s) << true << u"oval"_s << u"a@100,200 b@300,200 c@500,200"_s
        << QString() << u"zz"_s << 0;
    // The number 4 is read as the id "4". The seat number is still 1, since it comes from the
    // position and not from the id.
    QTest::newRow("my seat is a number") << answer(u"oval"_s, {seat(u"4"_s, 1, 1)}, {}, 4) << true
                                         << u"oval"_s << u"4@1,1"_s << QString() << u"4"_s << 1;
    QTest::newRow("empty my seat") << answer(u"oval"_s, three, {}, QString()) << true << u"oval"_s
                                   << u"a@100,200 b@300,200 c@500,200"_s << QString() << u"-"_s << 0;
    // Only a JSON boolean switches seating on; the text "true" does not. The absent keys show the
    // defaults: boardroom, no seats, nobody seated.
    QTest::newRow("enabled as text") << QJsonObject{{u"seatingEnabled"_s, u"true"_s}} << false
                                     << u"boardroom"_s << QString() << QString() << u"-"_s << 0;
    // Unreadable inner text empties the plan but leaves the enabled flag alone. The assignments
    // here are valid JSON of the wrong kind.
    QTest::newRow("layout not JSON, assignments not a list")
        << QJsonObject{{u"seatingEnabled"_s, true},
                       {u"layoutJson"_s, u"{seats:"_s},
                       {u"assignmentsJson"_s, u"{\"seatId\":\"a\"}"_s}}
        << true << u"boardroom"_s << QString() << QString() << u"-"_s << 0;
    QTest::newRow("layout a list") << QJsonObject{{u"seatingEnabled"_s, true}, {u"layoutJson"_s, u"[1,2]"_s}}
                                   << true << u"boardroom"_s << QString() << QString() << u"-"_s << 0;
}

void SeatingTest::reader()
{
    QFETCH(QJsonObject, json);
    const MeetingSeating s = MeetingSeating::fromJson(json);
    QTEST(s.enabled, "enabled");
    QTEST(s.shape, "shape");
    QTEST(seatsText(s), "seats");
    QTEST(occupantsText(s), "occupants");
    // Missing optionals are folded into "-" and 0, the markers the data rows use for none.
    QTEST(s.mySeatId.value_or(u"-"_s), "mine");
    QTEST(s.mySeatNumber().value_or(0), "mySeat");
}

void SeatingTest::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("first");
    QTest::newRow("one letter") << u"q"_s << u"Q"_s << u"q"_s;
    // A single word gives its first two letters; several words give the first letter of the first
    // and of the last, as in the "SL" row below.
    QTest::newRow("one word") << u"amira"_s << u"AM"_s << u"amira"_s;
    QTest::newRow("two words") << u"Daniel Okafor"_s << u"DO"_s << u"Daniel"_s;
    QTest::newRow("three words, runs of space") << u"  Sofia \t van  Lindqvist "_s << u"SL"_s << u"Sofia"_s;
    // With no word to draw from, the initials become a question mark and the first name is empty.
    QTest::newRow("only spaces") << u"   "_s << u"?"_s << QString();
    QTest::newRow("e-mail") << u"karim.nasser@northwind.example"_s << u"KA"_s
                            << u"karim.nasser@northwind.example"_s;
}

void SeatingTest::initials()
{
    QFETCH(QString, name);
    QTEST(SeatingChart::_initials(name), "initials");
    QTEST(SeatingChart::_first(name), "first");
}

void SeatingTest::fetch_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<bool>("plan");
    QTest::addColumn<QString>("line"); // empty: no diagnostics line

    const QJsonArray two{seat(u"a"_s, 100, 100), seat(u"b"_s, 200, 100)};
    QTest::newRow("plan") << 200 << QJsonValue(answer(u"round"_s, two, {}, u"b"_s)) << true
                          << u"[seating]  fetched  enabled=true seats=2 mine=b"_s;
    // A plan that is switched off or has no seats is reported as no plan, yet the fetch itself
    // worked and is still logged with its counts.
    QTest::newRow("switched off") << 200 << QJsonValue(answer(u"round"_s, two, {}, QJsonValue::Null, false))
                                  << false << u"[seating]  fetched  enabled=false seats=2 mine=null"_s;
    QTest::newRow("no seats") << 200 << QJsonValue(answer(u"round"_s, {})) << false
                              << u"[seating]  fetched  enabled=true seats=0 mine=null"_s;
    // A 404 and a body that is not an object give no plan and leave no line in the log, unlike the
    // failures in fetchSurvivesAFailingServer().
    QTest::newRow("not found") << 404 << QJsonValue(QJsonObject{{u"message"_s, u"No plan"_s}}) << false
                               << QString();
    QTest::newRow("not an object") << 200 << QJsonValue(QJsonArray{1}) << false << QString();
}

void SeatingTest::fetch()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    TestOrgServer server;
    server.routeJson("GET", u"/api/meetings/m-1/seating"_s, body, status);
    auto http = orgClient(server);
    // Cleared right before the fetch, because the log outlives each row and earlier lines would be
    // counted too.
    DiagLog::instance().clear();
    SeatingRepository repository(http);
    const std::optional<MeetingSeating> plan = testing::waitTask(repository.fetch(u"m-1"_s));
    QTEST(plan.has_value(), "plan");
    QFETCH(QString, line);
    QCOMPARE(seatingLines(), line.isEmpty() ? QStringList() : QStringList{line});
    // Exactly one request in each row, so the 404 must not be retried.
    QCOMPARE(server.requests("GET", u"/api/meetings/m-1/seating"_s).size(), 1);
}

void SeatingTest::fetchSurvivesAFailingServer()
{
    // Held by pointer so that the server can be destroyed halfway while the client and the
    // repository live on.
    auto server = std::make_unique<TestOrgServer>();
    auto http = orgClient(*server);
    SeatingRepository repository(http);
    server->setFault("GET", u"/api/meetings/m/seating"_s, RouteFault::withStatus(500));
    DiagLog::instance().clear();
    QVERIFY(!testing::waitTask(repository.fetch(u"m"_s)));
    QCOMPARE(seatingLines().size(), 1);
    QVERIFY(seatingLines().first().startsWith("[seating]  error"_L1));

    // From here the client fails to connect instead of receiving an error status. Both kinds of
    // failure must end in no plan and a single error line.
    server.reset();
    DiagLog::instance().clear();
    QVERIFY(!testing::waitTask(repository.fetch(u"m"_s)));
    QCOMPARE(seatingLines().size(), 1);
    QVERIFY(seatingLines().first().startsWith("[seating]  error"_L1));
}

void SeatingTest::chartGeometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("radius");
    // The radius is 30 plan units times the scale: 30 * 0.5 = 15. At 200 wide that would be 30 *
    // 0.2 = 6, below the minimum of 9.
    QTest::newRow("500 wide: s = 0.5") << 500 << 15.0;
    QTest::newRow("200 wide: radius held at 9") << 200 << 9.0;
}

void SeatingTest::chartGeometry()
{
    QFETCH(int, width);
    QFETCH(double, radius);
    // Plan coordinates run over a width of 1000 and a height of 680; s turns them into pixels.
    const double s = width / 1000.0;
    // Three seats far from the table and each other: the user's, a taken one and an open one.
    MeetingSeating plan = MeetingSeating::fromJson(
        answer(u"boardroom"_s, {seat(u"me"_s, 120, 600), seat(u"t"_s, 500, 600), seat(u"o"_s, 880, 600)},
               {assignment(u"t"_s, u"d@x.org"_s, u"Daniel Okafor"_s)}, u"me"_s));
    const QImage image = chartImage(plan, width);
    QCOMPARE(image.height(), qRound(680 * s));

    // The boardroom table's fill at its centre, the front bar's fill in its middle.
    QVERIFY(near(image.pixel(qRound(500 * s), qRound(320 * s)), QColor(0xF4, 0xF8, 0xFB), 3));
    QVERIFY(near(image.pixel(qRound(500 * s), qRound(36 * s)), QColor(0xC9, 0xD8, 0xE2), 6));
    // Left of the table's left edge there is no table.
    QVERIFY(near(image.pixel(qRound(190 * s), qRound(360 * s)), Qt::white, 3));

    // Each seat's ring, sampled just inside the circle's edge on its left.
    const auto ring = [&](double x) { return image.pixel(qRound(x * s - radius + 0.8), qRound(600 * s)); };
    QVERIFY2(near(ring(120), QColor(0x00, 0x78, 0xAE), 40), "the user's ring");
    QVERIFY2(near(ring(500), QColor(0x0A, 0x7F, 0xB0), 60), "a taken seat's ring");
    QVERIFY2(near(ring(880), QColor(0xC5, 0xD2, 0xDC), 40), "an open seat's ring");
    // The fills beside the centres (the texts sit in the middle).
    QVERIFY(near(image.pixel(qRound(120 * s), qRound(600 * s - radius * 0.6)), QColor(0x0A, 0x7F, 0xB0), 8));
    QVERIFY(near(image.pixel(qRound(500 * s), qRound(600 * s - radius * 0.6)), QColor(0xE6, 0xF4, 0xFA), 8));
    // The halo around the user's seat only: just outside the circle it is tinted blue, not white.
    const QRgb halo = image.pixel(qRound(120 * s - radius - 1), qRound(600 * s));
    QVERIFY(!near(halo, Qt::white, 8));
    // Demanding clearly more blue than red rules out a plain grey shadow, which would pass the
    // check above.
    QVERIFY(QColor::fromRgb(halo).blue() > QColor::fromRgb(halo).red() + 20);
    QVERIFY(near(image.pixel(qRound(880 * s - radius - 1.5), qRound(600 * s)), Qt::white, 6));
}

void SeatingTest::viewTitlesAndZoom()
{
    const QJsonArray three{seat(u"a"_s, 200, 200), seat(u"b"_s, 500, 200), seat(u"c"_s, 800, 200)};
    SeatingChartView none(MeetingSeating::fromJson(answer(u"round"_s, three, {}, u"zz"_s)));
    QCOMPARE(none.findChild<KitText*>(u"seatTitle"_s)->text(), u"You don’t have an assigned seat"_s);
    SeatingChartView third(MeetingSeating::fromJson(answer(u"round"_s, three, {}, u"c"_s)));
    QCOMPARE(third.findChild<KitText*>(u"seatTitle"_s)->text(), u"Your seat · Seat 3"_s);
    QCOMPARE(third.findChild<KitText*>(u"seatRoom"_s)->text(), u"Harbour House — Board Room 3"_s);

    third.resize(600, 500);
    third.show();
    SeatingChart* chart = third.chart();
    // The layout may need a few turns of the event loop after show(), and the zoom checks depend
    // on a real size.
    QTRY_VERIFY(chart->width() > 0);
    QCOMPARE(chart->height(), chart->heightForWidth(chart->width()));
    // Ctrl+wheel and the keys zoom, held between 1 and 4 times; a plain wheel scrolls the page instead.
    const QPointF middle(chart->width() / 2.0, chart->height() / 2.0);
    // 120 is the angle of one wheel notch. sendEvent() delivers at once, so the zoom can be read
    // on the next line.
    QWheelEvent plain(middle, chart->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &plain);
    QCOMPARE(chart->zoom(), 1.0);
    QWheelEvent ctrl(middle, chart->mapToGlobal(middle), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &ctrl);
    QVERIFY(chart->zoom() > 1.0);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(chart, Qt::Key_Plus);
    QCOMPARE(chart->zoom(), 4.0);
    // A drag pans, never past the drawing's edges.
    QTest::mousePress(chart, Qt::LeftButton, {}, middle.toPoint());
    // Dragging far right and down asks for space beyond the top left corner, so the pan must stop
    // at zero although the chart is zoomed in.
    QTest::mouseMove(chart, middle.toPoint() + QPoint(5000, 5000));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, middle.toPoint() + QPoint(5000, 5000));
    QCOMPARE(chart->pan(), QPointF(0, 0));
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(chart, Qt::Key_Minus);
    // At zoom 1 the whole drawing fits, so no pan may be left over.
    QCOMPARE(chart->zoom(), 1.0);
    QCOMPARE(chart->pan(), QPointF(0, 0));
}

void SeatingTest::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, arabic);
    // Overrides what init() has set. Both must come before the window is built, since its
    // background colour is read from the current theme.
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QJsonArray assignments{assignment(u"s2"_s, u"daniel@x.org"_s, u"Daniel Okafor"_s),
                                 assignment(u"s3"_s, u"sofia@x.org"_s, u"Sofia Lindqvist"_s)};
    // The seats s2 and s3 exist in each room, so the same two assignments fit all three.
    const QList<QPair<QString, QJsonArray>> rooms{
        {u"boardroom"_s,
         {seat(u"s1"_s, 160, 360), seat(u"s2"_s, 300, 220), seat(u"s3"_s, 500, 220), seat(u"s4"_s, 700, 220),
          seat(u"s5"_s, 840, 360), seat(u"s6"_s, 500, 500)}},
        {u"round"_s,
         {seat(u"s1"_s, 500, 150), seat(u"s2"_s, 700, 280), seat(u"s3"_s, 650, 530), seat(u"s4"_s, 350, 530),
          seat(u"s5"_s, 300, 280)}},
        {u"ushape"_s,
         {seat(u"s1"_s, 250, 110), seat(u"s2"_s, 100, 350), seat(u"s3"_s, 250, 640), seat(u"s4"_s, 500, 640),
          seat(u"s5"_s, 900, 350), seat(u"s6"_s, 750, 110)}},
    };
    for (const auto& [shape, seats] : rooms) {
        QWidget window;
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window.setAttribute(Qt::WA_StyledBackground);
        window.setStyleSheet(u"background: %1;"_s.arg(AppTheme::appBackground().name()));
        auto* column = new QVBoxLayout(&window);
        // The window owns the view through its parent, so both go away at the end of each round.
        auto* view =
            new SeatingChartView(MeetingSeating::fromJson(answer(shape, seats, assignments,
                                                                 shape == "ushape"_L1 ? u"zz"_s : u"s1"_s)),
                                 &window);
        column->addWidget(view);
        window.resize(560, 480);
        window.show();
        // The window has to be on screen before the accessibility check and the grab look at it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(expectAccessible(&window));
        // Shape and appearance both go into the name, so that no picture overwrites another. A
        // failed save fails the test.
        QVERIFY(
            window.grab().save(screenshotPath(u"seating_"_s + shape + u'_' + appearanceName(dark, arabic))));
    }
}

// Provides main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(SeatingTest)
#include "tst_seating.moc"
