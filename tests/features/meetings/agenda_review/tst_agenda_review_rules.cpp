/*
 * Checks the pure functions behind the agenda review screens and the quick-meeting dialog, without
 * a window or a server. Tests with a `_data` twin are table-driven: the twin adds typed columns
 * and named rows, and the test body fetches one row, builds a small model from it and compares
 * what the rule returns. Enum results travel through the tables as `int`. Language and theme are
 * process-wide state, so English is set before every run, and the tests that read colours choose
 * their theme themselves.
 */
#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "features/meetings/agenda_review_rules.h"
#include "features/meetings/quick_meeting_plan.h"
#include "features/meetings/ui/agenda_review_colors.h"

#include <QTest>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// An empty `parentId` makes a top-level comment; otherwise it is the id of the comment being
// answered.
ReviewComment comment(const QString& id, const QString& parentId)
{
    ReviewComment c;
    c.id = id;
    c.parentId = parentId;
    return c;
}

CompanyBranding company(const QString& id, const QString& name)
{
    CompanyBranding c;
    c.companyId = id;
    c.nameEn = name;
    return c;
}

// The id doubles as the name, so a workspace can be recognised by either.
WorkspaceItem workspace(const QString& id)
{
    WorkspaceItem w;
    w.id = id;
    w.name = id;
    return w;
}

// Fixed local time shared by the span and duration tests, so no result depends on the clock. The
// span tests take only its date.
const QDateTime kThreePm(QDate(2026, 12, 14), QTime(15, 0));

} // namespace

// The presentation rules of the review inbox and task page, and the quick-meeting dialog's span,
// duration and company rules.
class AgendaReviewRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so a language
    // set elsewhere can't leak into the English labels expected below.
    void init() { L10n::setLanguage(AppLanguage::english); }

    void statusWords_data();
    void statusWords();
    void unknownStatusIsTheThemeGrey();
    void cards_data();
    void cards();
    void repliesFollowAllTopLevelCommentsAndRepliesToRepliesAreDropped();
    void timelineDots_data();
    void timelineDots();
    void timesAndTimelineLine();
    void spanMoves_data();
    void spanMoves();
    void durationLabels_data();
    void durationLabels();
    void dialogStartsAtThisMinuteAndPicksWithinTheYears();
    void companySection_data();
    void companySection();
};

// Words match exactly, letter case included: "approved" is as unknown as "Escalated". Both, like
// an empty status, fall back to "Not submitted" and the grey.
void AgendaReviewRulesTest::statusWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("color");
    QTest::newRow("approved") << u"Approved"_s << u"Approved"_s << u"#1f7d32"_s;
    QTest::newRow("changes") << u"ChangesRequested"_s << u"Changes requested"_s << u"#e08600"_s;
    QTest::newRow("rejected") << u"Rejected"_s << u"Rejected"_s << u"#b3261e"_s;
    QTest::newRow("in progress") << u"InProgress"_s << u"In review"_s << u"#0078ae"_s;
    QTest::newRow("other letter case") << u"approved"_s << u"Not submitted"_s << u"#5e7486"_s;
    QTest::newRow("unknown word") << u"Escalated"_s << u"Not submitted"_s << u"#5e7486"_s;
    QTest::newRow("empty") << QString() << u"Not submitted"_s << u"#5e7486"_s;
}

// The expected colours are those of the light theme, so it is applied here; `init` sets only the
// language.
void AgendaReviewRulesTest::statusWords()
{
    QFETCH(QString, word);
    QFETCH(QString, label);
    QFETCH(QString, color);
    AppTheme::apply(AppTheme::light());
    QCOMPARE(AgendaReviewScreenColors::statusLabel(word), label);
    QCOMPARE(AgendaReviewScreenColors::statusColor(word).name(), color);
}

// The fallback grey comes from the theme in force at the call, not from a constant: #5e7486 in
// light, #9bb0c2 in dark. The light theme is put back at the end because the setting outlives the
// test.
void AgendaReviewRulesTest::unknownStatusIsTheThemeGrey()
{
    AppTheme::apply(AppTheme::dark());
    QCOMPARE(AgendaReviewScreenColors::statusColor(u"Draft"_s).name(), u"#9bb0c2"_s);
    AppTheme::apply(AppTheme::light());
}

// Covers two rules. The place line joins stage and chain with " · " and drops the separator when
// one is empty. The pill depends on role, actionable decision id and decision together.
void AgendaReviewRulesTest::cards_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("decisionId");
    QTest::addColumn<QString>("decision");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("pill");
    using P = agenda_review::CardPill;
    QTest::newRow("reviewer with a decision")
        << u"Legal"_s << u"Board chain"_s << u"Reviewer"_s << QString() << u"Approved"_s
        << u"Legal · Board chain"_s << int(P::decision);
    // An actionable decision id takes precedence: with "dec-1" set, the "Pending" decision is
    // passed over and the card asks for action.
    QTest::newRow("actionable never shows the decision")
        << u"Legal"_s << QString() << u"Reviewer"_s << u"dec-1"_s << u"Pending"_s << u"Legal"_s
        << int(P::actionNeeded);
    // Organisers get no pill even when a decision is present. The role is compared without regard
    // to letter case, unlike the status words, which is why it appears in capitals and in lower
    // case.
    QTest::newRow("organiser in capitals") << QString() << u"Board chain"_s << u"ORGANISER"_s << QString()
                                           << u"Approved"_s << u"Board chain"_s << int(P::none);
    QTest::newRow("organiser in lower case") << QString() << QString() << u"organiser"_s << QString()
                                             << u"Rejected"_s << QString() << int(P::none);
    QTest::newRow("no decision") << QString() << QString() << u"Reviewer"_s << QString() << QString()
                                 << QString() << int(P::none);
}

void AgendaReviewRulesTest::cards()
{
    QFETCH(QString, stage);
    QFETCH(QString, chain);
    QFETCH(QString, role);
    QFETCH(QString, decisionId);
    QFETCH(QString, decision);
    QFETCH(QString, place);
    QFETCH(int, pill);
    ReviewTask task;
    task.stageName = stage;
    task.chainName = chain;
    task.myRole = role;
    task.myActionableDecisionId = decisionId;
    task.myDecision = decision;
    QCOMPARE(agenda_review::placeLine(task), place);
    QCOMPARE(int(agenda_review::cardPill(task)), pill);
}

// Top-level comments come first in input order, then the replies, grouped by the order of their
// parents. rB1 arrives first but ends last, because B stands after A; rA1 and rA2 keep their own
// order. rrA answers a reply and "orphan" answers an id that isn't in the list, so neither has a
// top-level parent and both are left out.
void AgendaReviewRulesTest::repliesFollowAllTopLevelCommentsAndRepliesToRepliesAreDropped()
{
    const QList<ReviewComment> comments{comment(u"rB1"_s, u"B"_s),      comment(u"A"_s, QString()),
                                        comment(u"rA1"_s, u"A"_s),      comment(u"rrA"_s, u"rA1"_s),
                                        comment(u"B"_s, QString()),     comment(u"rA2"_s, u"A"_s),
                                        comment(u"orphan"_s, u"gone"_s)};
    QStringList order;
    for (const agenda_review::ThreadTile& t : agenda_review::commentThread(comments))
        order.append(t.comment.id + (t.isReply ? u"/reply"_s : QString()));
    QCOMPARE(order, (QStringList{u"A"_s, u"B"_s, u"rA1/reply"_s, u"rA2/reply"_s, u"rB1/reply"_s}));
}

// The tone depends on words found inside the action name, tested in a fixed order: approved or
// completed, then rejected, then changes, then blue for the rest. Names holding two of the words
// pin that order: "RejectedThenApproved" is green and "ChangesRejected" is red. Matching is
// case-sensitive, so "approved" falls through to blue.
void AgendaReviewRulesTest::timelineDots_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("tone");
    using D = agenda_review::DotTone;
    QTest::newRow("approved") << u"StageApproved"_s << int(D::green);
    QTest::newRow("completed") << u"Completed"_s << int(D::green);
    QTest::newRow("approved wins over rejected") << u"RejectedThenApproved"_s << int(D::green);
    QTest::newRow("rejected") << u"Rejected"_s << int(D::red);
    QTest::newRow("rejected wins over changes") << u"ChangesRejected"_s << int(D::red);
    QTest::newRow("changes") << u"ChangesRequested"_s << int(D::amber);
    QTest::newRow("letter case counts") << u"approved"_s << int(D::blue);
    QTest::newRow("other") << u"Submitted"_s << int(D::blue);
}

void AgendaReviewRulesTest::timelineDots()
{
    QFETCH(QString, action);
    QFETCH(int, tone);
    QCOMPARE(int(agenda_review::dotTone(action)), tone);
}

// Seconds are cut off, not rounded: 09:05:59 gives 09:05. The year isn't padded to four digits, so
// year 987 prints as "987". The timeline line leaves out the separator when either the name is
// empty or the time is invalid.
void AgendaReviewRulesTest::timesAndTimelineLine()
{
    const QDateTime t(QDate(2025, 3, 7), QTime(9, 5, 59));
    QCOMPARE(agenda_review::formatTime(t), u"2025-03-07 09:05"_s);
    QCOMPARE(agenda_review::formatTime(QDateTime(QDate(987, 11, 23), QTime(23, 0))), u"987-11-23 23:00"_s);
    QCOMPARE(agenda_review::timelineLine(u"Lucia"_s, t), u"Lucia · 2025-03-07 09:05"_s);
    QCOMPARE(agenda_review::timelineLine(QString(), t), u"2025-03-07 09:05"_s);
    QCOMPARE(agenda_review::timelineLine(u"Lucia"_s, QDateTime()), u"Lucia"_s);
}

// Moving the start carries the end along: 15:00–16:15 lasts 75 minutes, so a start of 17:00 gives
// an end of 18:15. A span of only 30 seconds counts as no length and becomes 30 minutes. Moving
// the end leaves the start alone, and an end that isn't later than the start becomes start plus 30
// minutes: picking 15:00 on 15:00–16:00 gives 15:30.
void AgendaReviewRulesTest::spanMoves_data()
{
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<bool>("movesFrom");
    QTest::addColumn<QTime>("picked");
    QTest::addColumn<QTime>("newFrom");
    QTest::addColumn<QTime>("newTo");
    QTest::newRow("from keeps the length")
        << QTime(15, 0) << QTime(16, 15) << true << QTime(17, 0) << QTime(17, 0) << QTime(18, 15);
    QTest::newRow("from with a span under a minute takes 30 min")
        << QTime(15, 0) << QTime(15, 0, 30) << true << QTime(10, 0) << QTime(10, 0) << QTime(10, 30);
    QTest::newRow("to before from") << QTime(15, 0) << QTime(15, 30) << false << QTime(14, 0) << QTime(15, 0)
                                    << QTime(15, 30);
    QTest::newRow("to equal to from")
        << QTime(15, 0) << QTime(16, 0) << false << QTime(15, 0) << QTime(15, 0) << QTime(15, 30);
    QTest::newRow("to later") << QTime(15, 0) << QTime(15, 30) << false << QTime(17, 5) << QTime(15, 0)
                              << QTime(17, 5);
}

// All times are placed on one day, so the table needs only clock times; no row crosses midnight.
// `movesFrom` decides which end of the span the picked time is applied to.
void AgendaReviewRulesTest::spanMoves()
{
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    QFETCH(bool, movesFrom);
    QFETCH(QTime, picked);
    QFETCH(QTime, newFrom);
    QFETCH(QTime, newTo);
    const QDate day = kThreePm.date();
    const quick_meeting::Span span{QDateTime(day, from), QDateTime(day, to)};
    const QDateTime at(day, picked);
    const quick_meeting::Span moved =
        movesFrom ? quick_meeting::withFrom(span, at) : quick_meeting::withTo(span, at);
    QCOMPARE(moved.from, QDateTime(day, newFrom));
    QCOMPARE(moved.to, QDateTime(day, newTo));
}

// Zero parts are left out: 60 minutes reads "1 h", not "1 h 0 min", and hours appear only from 60
// minutes on.
void AgendaReviewRulesTest::durationLabels_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("label");
    QTest::newRow("59") << 59 << u"Duration: 59 min"_s;
    QTest::newRow("60") << 60 << u"Duration: 1 h"_s;
    QTest::newRow("90") << 90 << u"Duration: 1 h 30 min"_s;
    QTest::newRow("125") << 125 << u"Duration: 2 h 5 min"_s;
}

void AgendaReviewRulesTest::durationLabels()
{
    QFETCH(int, minutes);
    QFETCH(QString, label);
    // The extra 30 seconds show that a started minute isn't counted: 59 minutes become 3570
    // seconds and must still read "59 min", not "1 h".
    QCOMPARE(quick_meeting::durationLabel({kThreePm, kThreePm.addSecs(minutes * 60 + 30)}), label);
}

// The start drops seconds and milliseconds, so 15:07:42.500 becomes 15:07, and the end is 30
// minutes later. For a day in 2026 the pickable dates run from 1 January 2025 to 1 January 2028,
// so the last one is the first day of its year, not the last.
void AgendaReviewRulesTest::dialogStartsAtThisMinuteAndPicksWithinTheYears()
{
    const quick_meeting::Span span =
        quick_meeting::startingSpan(QDateTime(QDate(2026, 12, 14), QTime(15, 7, 42, 500)));
    QCOMPARE(span.from, QDateTime(QDate(2026, 12, 14), QTime(15, 7)));
    QCOMPARE(span.to, QDateTime(QDate(2026, 12, 14), QTime(15, 37)));
    QCOMPARE(quick_meeting::durationLabel(span), u"Duration: 30 min"_s);
    const quick_meeting::DateRange range = quick_meeting::pickableDates(QDate(2026, 12, 14));
    QCOMPARE(range.first, QDate(2025, 1, 1));
    QCOMPARE(range.last, QDate(2028, 1, 1));
}

// In `owners`, "-" stands for a workspace whose company has an empty id, while an empty entry
// leaves the workspace out of the map. Both kinds are missing from the expected choices. The
// section shows only once two companies remain to choose between.
void AgendaReviewRulesTest::companySection_data()
{
    QTest::addColumn<QStringList>("owners");   // the company of each workspace w1, w2, w3 ("" none)
    QTest::addColumn<QStringList>("expected"); // company: workspaces
    QTest::addColumn<bool>("shown");
    QTest::newRow("no companies") << QStringList{QString(), QString(), QString()} << QStringList() << false;
    QTest::newRow("one company") << QStringList{u"c1"_s, u"c1"_s, QString()} << QStringList{u"c1:w1,w2"_s}
                                 << false;
    QTest::newRow("two companies in the companies' order")
        << QStringList{u"c2"_s, u"c1"_s, u"c2"_s} << QStringList{u"c1:w2"_s, u"c2:w1,w3"_s} << true;
    QTest::newRow("a company without an id is skipped")
        << QStringList{u"c1"_s, u"-"_s, QString()} << QStringList{u"c1:w1"_s} << false;
}

void AgendaReviewRulesTest::companySection()
{
    QFETCH(QStringList, owners);
    QFETCH(QStringList, expected);
    QFETCH(bool, shown);
    // The order of this list decides the order of the choices: c1 comes before c2 even when w1
    // belongs to c2. No row gives c3 a workspace, so it must not turn up as a choice.
    const QList<CompanyBranding> companies{company(u"c1"_s, u"Alpha"_s), company(u"c2"_s, u"Beta"_s),
                                           company(u"c3"_s, u"Gamma"_s)};
    const QList<WorkspaceItem> workspaces{workspace(u"w1"_s), workspace(u"w2"_s), workspace(u"w3"_s)};
    QMap<QString, CompanyBranding> map;
    for (int i = 0; i < owners.size(); ++i) {
        if (owners[i] == u"-")
            map.insert(workspaces[i].id, company(QString(), u"Nameless"_s));
        else if (!owners[i].isEmpty())
            map.insert(workspaces[i].id, company(owners[i], owners[i]));
    }
    const QList<quick_meeting::CompanyChoice> choices =
        quick_meeting::companyChoices(companies, workspaces, map);
    QStringList got;
    // Flattens each choice into one string, such as "c2:w1,w3", so a single comparison checks the
    // companies, their order and the grouping of their workspaces.
    for (const quick_meeting::CompanyChoice& c : choices) {
        QStringList ids;
        for (const WorkspaceItem& w : c.workspaces)
            ids.append(w.id);
        got.append(c.company.companyId + u':' + ids.join(u','));
    }
    QCOMPARE(got, expected);
    QCOMPARE(quick_meeting::showsCompanySection(choices), shown);
}

// The class with `Q_OBJECT` is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(AgendaReviewRulesTest)
#include "tst_agenda_review_rules.moc"
