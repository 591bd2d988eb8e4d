/*
 * Checks the plain rules behind the signature screens without any window: filtering, labels and
 * colours, menu entries, date texts, ownership of boxes and their placement on a page. The tests
 * are tables whose rows go through one sigtasks function or two, so a new case is usually a new
 * row. Language and time zone are process-wide: the language is set once at the start, and the
 * zone is set again for each date row because the expected text depends on it.
 */
#include "core/l10n/l10n.h"
#include "features/signatures/signature_task_rules.h"

#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Fills only what filtering and looks need. The defaults put a task on "Board" and "Minutes.pdf",
// which none of the non-blank searches below match.
MySignatureTask task(const QString& id, const QString& status, const QString& title = u"Board"_s,
                     const QString& document = u"Minutes.pdf"_s)
{
    MySignatureTask t;
    t.id = id;
    t.status = status;
    t.meetingTitle = title;
    t.documentName = document;
    return t;
}

// Reduces tasks to their ids in the order given, so a comparison checks both the choice and the
// order.
QStringList ids(const QList<MySignatureTask>& tasks)
{
    QStringList out;
    for (const MySignatureTask& t : tasks)
        out.append(t.id);
    return out;
}

// Leaves the geometry unset, as kind and ownership depend only on status, e-mail and image.
SignaturePlaceholder box(const QString& status, const QString& email, const QString& image = {})
{
    SignaturePlaceholder p;
    p.status = status;
    p.assignedUserEmail = email;
    p.signatureImageBase64 = image;
    return p;
}

// Changing TZ alone is not enough: tzset() makes the C library read it again. The change holds for
// the whole process until the next call.
void useTimeZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class SignatureTaskRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { L10n::setLanguage(AppLanguage::english); }
    // Leaves the process in UTC instead of the zone of the last date row.
    void cleanupTestCase() { useTimeZone("UTC"); }

    void tabsAndSearch_data();
    void tabsAndSearch();
    void pendingCountIgnoresTabAndSearch();
    void looks_data();
    void looks();
    void menuAndMeta_data();
    void menuAndMeta();
    void dates_data();
    void dates();
    void boxes_data();
    void boxes();
    void overlayPlacement_data();
    void overlayPlacement();
};

// The rows refer to sample(), whose order is p1, s1, p2, d1, r1, x1, p3. Filtering must keep that
// order, and status words count in any case.
void SignatureTaskRulesTest::tabsAndSearch_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pending keeps pending in any case, server order")
        << u"pending"_s << QString() << QStringList{u"p1"_s, u"p2"_s, u"p3"_s};
    // A request to re-open does not undo the signature yet, so "ReopenRequested" stays under the
    // signed tab.
    QTest::newRow("signed keeps the re-open requested")
        << u"signed"_s << QString() << QStringList{u"s1"_s, u"r1"_s};
    // "Declined" and "Expired" belong to neither of the other two tabs; here is the only place
    // they are listed.
    QTest::newRow("all keeps declined and unknown")
        << u"all"_s << QString()
        << QStringList{u"p1"_s, u"s1"_s, u"p2"_s, u"d1"_s, u"r1"_s, u"x1"_s, u"p3"_s};
    QTest::newRow("search on the title, trimmed, any case")
        << u"all"_s << u"  AUDIT "_s << QStringList{u"d1"_s, u"x1"_s};
    QTest::newRow("search on the document") << u"all"_s << u"budget"_s << QStringList{u"p3"_s};
    // The two audit tasks are declined and expired, so the pending tab leaves none: both
    // conditions have to hold.
    QTest::newRow("search and tab together") << u"pending"_s << u"audit"_s << QStringList{};
    // Blanks are trimmed first, and the empty search that remains filters nothing.
    QTest::newRow("blank search keeps all") << u"signed"_s << u"   "_s << QStringList{u"s1"_s, u"r1"_s};
}

// Covers the mixed spellings of a status, an unknown one and a missing one. The last task goes
// through fromJson() because the default for a missing status is set there: p3 must come out as
// pending.
QList<MySignatureTask> sample()
{
    return {task(u"p1"_s, u"Pending"_s), task(u"s1"_s, u"SIGNED"_s), task(u"p2"_s, u"pending"_s),
            task(u"d1"_s, u"Declined"_s, u"Audit & Risk"_s), task(u"r1"_s, u"ReopenRequested"_s),
            task(u"x1"_s, u"Expired"_s, u"Audit & Risk"_s),
            // Read from an answer without a status.
            MySignatureTask::fromJson({{u"id"_s, u"p3"_s}, {u"documentName"_s, u"Budget 2027.pdf"_s}})};
}

void SignatureTaskRulesTest::tabsAndSearch()
{
    QFETCH(QString, tab);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(sigtasks::visibleTasks(sample(), tab, search)), expected);
}

// Counts p1, p2 and p3; p3 is in only because a missing status reads as pending. The second list
// shows that neither a signed task nor one with a re-open request is counted.
void SignatureTaskRulesTest::pendingCountIgnoresTabAndSearch()
{
    QCOMPARE(sigtasks::pendingCount(sample()), 3);
    QCOMPARE(sigtasks::pendingCount({task(u"s"_s, u"Signed"_s), task(u"r"_s, u"reopenrequested"_s)}), 0);
}

// Status and history words have separate tables. They differ on unknown words: a status falls back
// to "To sign", while a history action keeps its own text in the same blue.
void SignatureTaskRulesTest::looks_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("colour");
    QTest::newRow("signed") << false << u"SIGNED"_s << u"Signed"_s << u"#1f7d32"_s;
    QTest::newRow("declined") << false << u"declined"_s << u"Declined"_s << u"#b3261e"_s;
    QTest::newRow("re-open requested")
        << false << u"ReopenRequested"_s << u"Re-open requested"_s << u"#e08600"_s;
    QTest::newRow("pending") << false << u"Pending"_s << u"To sign"_s << u"#0078ae"_s;
    QTest::newRow("unknown status") << false << u"expired"_s << u"To sign"_s << u"#0078ae"_s;
    QTest::newRow("history signed") << true << u"Signed"_s << u"Signed"_s << u"#1f7d32"_s;
    QTest::newRow("history approved") << true << u"REOPENAPPROVED"_s << u"Re-open approved"_s << u"#1f7d32"_s;
    QTest::newRow("history rejected") << true << u"reopenRejected"_s << u"Re-open declined"_s << u"#b3261e"_s;
    QTest::newRow("history requested")
        << true << u"reopenrequested"_s << u"Re-open requested"_s << u"#e08600"_s;
    QTest::newRow("history declined") << true << u"Declined"_s << u"Declined"_s << u"#b3261e"_s;
    QTest::newRow("history unknown keeps its text") << true << u"Archived"_s << u"Archived"_s << u"#0078ae"_s;
}

void SignatureTaskRulesTest::looks()
{
    QFETCH(bool, history);
    QFETCH(QString, word);
    QFETCH(QString, label);
    QFETCH(QString, colour);
    // Only the history look has a `known` flag, so it is checked in this branch.
    if (history) {
        const sigtasks::ActionLook look = sigtasks::actionLook(word);
        QCOMPARE(look.label, label);
        // name() gives the colour as lower-case "#rrggbb", which is why the table is written that
        // way.
        QCOMPARE(QColor::fromRgb(look.colour).name(), colour);
        // "Archived" is the table's one unknown action. Another unknown word in the table would
        // need this condition widened.
        QCOMPARE(look.known, word != u"Archived"_s);
    } else {
        const sigtasks::Look look = sigtasks::statusLook(word);
        QCOMPARE(look.label, label);
        QCOMPARE(QColor::fromRgb(look.colour).name(), colour);
    }
}

// The menu follows status and sign version; the meta line joins page and date and leaves out what
// is missing. Page 0 means no page, so version 2 with page 0 gives only "18 Dec 2026".
void SignatureTaskRulesTest::menuAndMeta_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("signedOn");
    QTest::addColumn<QString>("meetingDate");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("meta");
    // Two blanks on either side of the middle dot; the separator appears only if both parts exist.
    const QString sep = u"  \u00B7  "_s;
    QTest::newRow("pending never signed: no menu")
        << u"Pending"_s << 0 << 3 << QString() << u"2026-12-18T09:00:00Z"_s << QStringList{}
        << u"Page 3"_s + sep + u"18 Dec 2026"_s;
    // A pending task offers history only if its version is above 0, that is, if there was an
    // earlier signature to look at.
    QTest::newRow("pending re-opened after signing: history")
        << u"pending"_s << 2 << 0 << QString() << u"2026-12-18"_s << QStringList{u"history"_s}
        << u"18 Dec 2026"_s;
    // The date of signing replaces the meeting date here, and the word "Signed" marks which of the
    // two is shown.
    QTest::newRow("signed: re-open and history, signed date")
        << u"Signed"_s << 1 << 2 << u"2026-12-10T14:30:00Z"_s << u"2026-12-18"_s
        << QStringList{u"reopen"_s, u"history"_s} << u"Page 2"_s + sep + u"Signed 10 Dec 2026"_s;
    QTest::newRow("signed without a date: meeting date")
        << u"signed"_s << 1 << 0 << QString() << u"2026-12-18"_s << QStringList{u"reopen"_s, u"history"_s}
        << u"18 Dec 2026"_s;
    QTest::newRow("declined: only history")
        << u"Declined"_s << 0 << 0 << QString() << QString() << QStringList{u"history"_s} << QString();
    // Only a signed task shows its signing date. With no page and no meeting date either, the line
    // is empty.
    QTest::newRow("re-open requested: only history, signed date ignored")
        << u"ReopenRequested"_s << 1 << 0 << u"2026-12-10"_s << QString() << QStringList{u"history"_s}
        << QString();
}

void SignatureTaskRulesTest::menuAndMeta()
{
    QFETCH(QString, status);
    QFETCH(int, version);
    QFETCH(int, page);
    QFETCH(QString, signedOn);
    QFETCH(QString, meetingDate);
    QFETCH(QStringList, menu);
    QFETCH(QString, meta);
    MySignatureTask t = task(u"t"_s, status);
    t.signVersion = version;
    t.pageNumber = page;
    t.signedOn = signedOn;
    t.meetingDate = meetingDate;
    QCOMPARE(sigtasks::menuEntries(t), menu);
    QCOMPARE(sigtasks::metaLine(t), meta);
}

// Runs the same texts in two zones. The short date must be equal in both, while the date-time may
// move, even to the next day.
void SignatureTaskRulesTest::dates_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("dateTime");
    for (const QByteArray& zone : {"UTC"_ba, "Asia/Tokyo"_ba}) {
        const bool tokyo = zone == "Asia/Tokyo";
        // A text without zone is read as local time, so both zones print the same 09:07.
        QTest::newRow((zone + " local time").constData())
            << zone << u"2025-03-05T09:07:00"_s << u"5 Mar 2025"_s << u"5 Mar 2025, 09:07"_s;
        // The short date keeps the UTC date; the date-time follows the machine's zone (Tokyo is UTC+9).
        QTest::newRow((zone + " utc late evening").constData())
            << zone << u"2025-03-05T23:30:00Z"_s << u"5 Mar 2025"_s
            << (tokyo ? u"6 Mar 2025, 08:30"_s : u"5 Mar 2025, 23:30"_s);
        // 22:00 at UTC-3 is 01:00 UTC on the next day, so even the short date moves into 2026.
        // Tokyo adds nine hours to that and shows 10:00.
        QTest::newRow((zone + " offset").constData())
            << zone << u"2025-12-31T22:00:00-03:00"_s << u"1 Jan 2026"_s
            << (tokyo ? u"1 Jan 2026, 10:00"_s : u"1 Jan 2026, 01:00"_s);
        // Seconds and their fraction are dropped, not rounded: 10:15:42 stays 10:15.
        QTest::newRow((zone + " fraction").constData())
            << zone << u"2025-11-20T10:15:42.123Z"_s << u"20 Nov 2025"_s
            << (tokyo ? u"20 Nov 2025, 19:15"_s : u"20 Nov 2025, 10:15"_s);
        QTest::newRow((zone + " not a date").constData())
            << zone << u"next week"_s << u"next week"_s << u"next week"_s;
        // Text that is no date is cut to ten characters: "sometime" has eight, then the blank and
        // the "i". "next week" has nine and stays whole.
        QTest::newRow((zone + " long text cut").constData())
            << zone << u"sometime in 2026"_s << u"sometime i"_s << u"sometime i"_s;
        QTest::newRow((zone + " empty").constData()) << zone << QString() << QString() << QString();
    }
}

void SignatureTaskRulesTest::dates()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QString, shortDate);
    QFETCH(QString, dateTime);
    // Set in the test and not in the data function, because all rows are created before the first
    // one runs. It has to come before the two date calls.
    useTimeZone(zone);
    QCOMPARE(sigtasks::dateShort(text), shortDate);
    QCOMPARE(sigtasks::dateTime(text), dateTime);
}

// Status decides first: signed and declined boxes look the same whoever owns them. Ownership
// matters only for the rest. BoxKind travels as an int, so the column and the comparison need only
// a built-in type.
void SignatureTaskRulesTest::boxes_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("me");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("pendingMine");
    // Just the opening bytes of a PNG, not a picture that could be drawn; valid base64 like this
    // is already enough for the kind signedImage.
    const QString png = QString::fromLatin1(QByteArray("\x89PNG\r\n").toBase64());
    QTest::newRow("signed with image")
        << u"Signed"_s << u"a@x.org"_s << png << u"a@x.org"_s << int(sigtasks::BoxKind::signedImage) << false;
    QTest::newRow("signed, bad base64") << u"signed"_s << u"a@x.org"_s << u"not*base64!"_s << u"a@x.org"_s
                                        << int(sigtasks::BoxKind::signedLabel) << false;
    QTest::newRow("declined") << u"DECLINED"_s << u"a@x.org"_s << QString() << u"a@x.org"_s
                              << int(sigtasks::BoxKind::declined) << false;
    QTest::newRow("mine, case and blanks aside") << u"Pending"_s << u"  A@X.org "_s << QString()
                                                 << u"a@x.org"_s << int(sigtasks::BoxKind::myTarget) << true;
    QTest::newRow("someone else's") << u"Pending"_s << u"omar@x.org"_s << QString() << u"a@x.org"_s
                                    << int(sigtasks::BoxKind::otherSigner) << false;
    // Both addresses are empty and therefore equal, yet the box must not become mine: an unknown
    // member would otherwise own the unassigned boxes.
    QTest::newRow("no e-mail of mine owns nothing") << u"Pending"_s << QString() << QString() << QString()
                                                    << int(sigtasks::BoxKind::otherSigner) << false;
    // Kind and pending list answer different questions: an expired box of mine is still drawn as
    // my target, but it is not counted as waiting.
    QTest::newRow("mine in another status: target, not pending")
        << u"Expired"_s << u"a@x.org"_s << QString() << u"a@x.org"_s << int(sigtasks::BoxKind::myTarget)
        << false;
}

void SignatureTaskRulesTest::boxes()
{
    QFETCH(QString, status);
    QFETCH(QString, email);
    QFETCH(QString, image);
    QFETCH(QString, me);
    QFETCH(int, kind);
    QFETCH(bool, pendingMine);
    const SignaturePlaceholder p = box(status, email, image);
    QCOMPARE(int(sigtasks::boxKind(p, me)), kind);
    // The list holds one box, so the size is 1 or 0 and shows directly whether that box is pending
    // for `me`.
    QCOMPARE(sigtasks::myPending({p}, me).size(), pendingMine ? 1 : 0);
}

// The rule scales PDF points to the shown page and turns y round, since PDF counts from the bottom
// and widgets from the top.
void SignatureTaskRulesTest::overlayPlacement_data()
{
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QRectF>("placeholder");
    QTest::addColumn<QSizeF>("shown");
    QTest::addColumn<QRectF>("expected");
    // The scale is 1190 / 595 = 2. From the top the box starts at 842 - 100 - 60 = 682, doubled
    // 1364.
    QTest::newRow("the A4 example at double size")
        << QSizeF(595, 842) << QRectF(100, 100, 200, 60) << QSizeF(1190, 1684) << QRectF(200, 1364, 400, 120);
    // At scale 1 only the turn remains: 595 - 0 - 59.5 = 535.5. Fractions are kept.
    QTest::newRow("the page's own size, landscape")
        << QSizeF(842, 595) << QRectF(0, 0, 421, 59.5) << QSizeF(842, 595) << QRectF(0, 535.5, 421, 59.5);
    // y becomes 100 + 10 - 20 = 90, so the box reaches 110 on a page of 100 in both directions; it
    // is neither moved nor cut.
    QTest::newRow("not clamped off the page")
        << QSizeF(100, 100) << QRectF(90, -10, 20, 20) << QSizeF(100, 100) << QRectF(90, 90, 20, 20);
    QTest::newRow("zero width skipped")
        << QSizeF(595, 842) << QRectF(10, 10, 0, 60) << QSizeF(595, 842) << QRectF();
    // A page width of 0 would mean dividing by zero for the scale, so the rule gives no rectangle.
    QTest::newRow("page without size skipped")
        << QSizeF(0, 842) << QRectF(10, 10, 50, 60) << QSizeF(595, 842) << QRectF();
}

void SignatureTaskRulesTest::overlayPlacement()
{
    QFETCH(QSizeF, page);
    QFETCH(QRectF, placeholder);
    QFETCH(QSizeF, shown);
    QFETCH(QRectF, expected);
    SignaturePlaceholder p;
    p.xPt = placeholder.x();
    p.yPt = placeholder.y();
    p.widthPt = placeholder.width();
    p.heightPt = placeholder.height();
    const std::optional<QRectF> at = sigtasks::overlayRect(p, page, shown);
    // A skipped box comes back as an empty optional and is compared as an empty rectangle, the
    // value its rows expect.
    QCOMPARE(at.value_or(QRectF()), expected);
}

// Without a GUI application: colours, rectangles and texts are plain values and need no display.
QTEST_GUILESS_MAIN(SignatureTaskRulesTest)
#include "tst_signature_task_rules.moc"
