/*
 * Tests the resolution records without a server: JSON is read into items and details, form items
 * are sorted into kinds, edits to a form are collected back into JSON, and lists are grouped and
 * filtered. Apart from itemDefaults and grouping, the tests are table driven: a _data slot fills
 * the rows and the slot it belongs to runs once per row. Results with several parts are flattened
 * into one string, so a row can state its whole expectation in one cell. The builders in the
 * unnamed namespace turn inline JSON or a few arguments into the types under test.
 */
#include "features/resolutions/resolution_details.h"
#include "features/resolutions/resolution_form_answers.h"
#include "features/resolutions/resolution_item.h"
#include "features/resolutions/resolution_labels.h"
#include "features/resolutions/resolutions_listing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

QJsonObject object(const QByteArray& json)
{
    // Text that does not parse, or whose top level is not an object, gives an empty object rather
    // than a failure, so a typo in a row's JSON is tested as if it were {}.
    return QJsonDocument::fromJson(json).object();
}

QList<ResolutionFormItem> formOf(const QByteArray& json)
{
    QList<ResolutionFormItem> items;
    // An entry that is not an object becomes an empty one through toObject() and still adds an
    // item. The skipping of such entries that detailsReaders checks is done by
    // ResolutionDetails::fromJson, not here.
    for (const QJsonValue& v : QJsonDocument::fromJson(json).array())
        items << ResolutionFormItem::fromJson(v.toObject());
    return items;
}

// The last two arguments have defaults because grouping depends only on the meeting id and title,
// while filtering also selects by source and searches the subject.
ResolutionItem item(const QString& id, const QString& meetingId, const QString& meetingTitle,
                    bool fromMeeting = true, const QString& subject = u"Motion"_s)
{
    ResolutionItem r;
    r.id = id;
    r.subject = subject;
    r.sourceMeetingId = meetingId;
    r.sourceMeetingTitle = meetingTitle;
    r.isFromMeeting = fromMeeting;
    return r;
}

// Flattens a grouping in the order it was returned, so the order of groups and of items inside
// them is part of the comparison. A group "Zeta review" holding r6, with r4 and r5 left over,
// reads "Zeta review=r6; ungrouped=r4,r5".
QString describe(const GroupedResolutions& g)
{
    QStringList out;
    for (const ResolutionGroup& group : g.groups) {
        QStringList ids;
        for (const ResolutionItem& r : group.items)
            ids << r.id;
        out << group.title + u'=' + ids.join(u',');
    }
    QStringList rest;
    for (const ResolutionItem& r : g.ungrouped)
        rest << r.id;
    // Written even when nothing is left over, so an empty remainder shows as "ungrouped=" instead
    // of vanishing from the result.
    out << u"ungrouped="_s + rest.join(u',');
    return out.join(u"; "_s);
}

} // namespace

class ResolutionRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void itemDefaults();
    // QtTest finds the table of a test by its name plus _data and does not run the _data slot as a
    // test of its own. Both names of a pair must change together, or QFETCH has no columns to
    // read.
    void detailsReaders_data();
    void detailsReaders();
    void liveState_data();
    void liveState();
    void decisionLabel_data();
    void decisionLabel();
    void formKinds_data();
    void formKinds();
    void collectAnswers_data();
    void collectAnswers();
    void grouping();
    void filtering_data();
    void filtering();
};

void ResolutionRecordsTest::itemDefaults()
{
    // The values are of the wrong type on purpose: a flag or a count given as text is not
    // converted but falls back to false or 0, and a null label falls back to the dash. The numeric
    // id is the exception and becomes the text "7".
    const ResolutionItem r = ResolutionItem::fromJson(
        object(R"({"id":7,"isClosed":"true","canVote":true,"documentsCount":"3","decisionLabel":null})"));
    QCOMPARE(r.id, u"7"_s);
    QCOMPARE(r.votingDeadlineLabel, u"No deadline"_s);
    QCOMPARE(r.workspaceLabel, u"-"_s);
    QCOMPARE(r.decisionLabel, u"-"_s);
    QVERIFY(!r.isClosed);
    QVERIFY(r.canVote);
    QCOMPARE(r.documentsCount, 0);
    // A fractional count is cut, not rounded: 2.9 gives 2.
    QCOMPARE(ResolutionItem::fromJson(object(R"({"documentsCount":2.9})")).documentsCount, 2);
}

void ResolutionRecordsTest::detailsReaders_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // round|quorum|answers|counts|voters|forms

    // The result when nothing usable is given: round 1, quorum 0, answers {}, five zero counts, no
    // voters and no form items. The rows after it differ from this only where their input is
    // accepted.
    QTest::newRow("empty") << R"({})"_ba << u"1|0|{}|0,0,0,0,0|0|0"_s;
    // A round is at least 1: zero, negative numbers and text all give 1, while 3.7 is cut to 3.
    QTest::newRow("round zero") << R"({"roundNumber":0})"_ba << u"1|0|{}|0,0,0,0,0|0|0"_s;
    QTest::newRow("round negative") << R"({"roundNumber":-2})"_ba << u"1|0|{}|0,0,0,0,0|0|0"_s;
    QTest::newRow("round as text") << R"({"roundNumber":"3"})"_ba << u"1|0|{}|0,0,0,0,0|0|0"_s;
    QTest::newRow("round 3.7") << R"({"roundNumber":3.7})"_ba << u"3|0|{}|0,0,0,0,0|0|0"_s;
    QTest::newRow("quorum as text") << R"({"quorumRequiredCast":"3"})"_ba << u"1|0|{}|0,0,0,0,0|0|0"_s;
    QTest::newRow("quorum") << R"({"quorumRequiredCast":4})"_ba << u"1|4|{}|0,0,0,0,0|0|0"_s;
    QTest::newRow("answers null") << R"({"formAnswersJson":null})"_ba << u"1|0|{}|0,0,0,0,0|0|0"_s;
    QTest::newRow("counts not an object") << R"({"counts":[1,2]})"_ba << u"1|0|{}|0,0,0,0,0|0|0"_s;
    // Each count is read on its own, so one bad value does not spoil the rest: yes 3 stays, no as
    // the text "2" gives 0, abstain 1.5 is cut to 1, and pending 4 and needMoreInfo 1 stay, which
    // reads 3,0,1,4,1.
    QTest::newRow("counts")
        << R"({"counts":{"yes":3,"no":"2","abstain":1.5,"pending":4,"needMoreInfo":1,"total":9}})"_ba
        << u"1|0|{}|3,0,1,4,1|0|0"_s;
    // Of three voters the plain text is dropped, leaving 2, and of two form items the number is
    // dropped, leaving 1. The saved answers are JSON inside a string and are kept as that text.
    QTest::newRow("lists skip non-objects")
        << R"({"voters":[{"fullName":"A"},"x",{"fullName":"B"}],"formItems":[1,{"id":"q"}],"formAnswersJson":"{\"q\":1}"})"_ba
        << u"1|0|{\"q\":1}|0,0,0,0,0|2|1"_s;
}

void ResolutionRecordsTest::detailsReaders()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const ResolutionDetails d = ResolutionDetails::fromJson(object(json));
    const ResolutionVoteCounts& c = d.counts;
    // Each arg() call fills the lowest numbered marker still in the string, including one inside
    // text already inserted. The answers go in third, so a row's answers must not contain a
    // percent sign followed by a digit.
    const QString seen = u"%1|%2|%3|%4,%5,%6,%7,%8|%9|%10"_s.arg(d.roundNumber)
                             .arg(d.quorumRequiredCast)
                             .arg(d.formAnswersJson)
                             .arg(c.yes)
                             .arg(c.no)
                             .arg(c.abstain)
                             .arg(c.pending)
                             .arg(c.needMoreInfo)
                             .arg(d.voters.size())
                             .arg(d.formItems.size());
    QCOMPARE(seen, expected);
    QCOMPARE(d.hasForm(), !d.formItems.isEmpty());
}

// The rows follow the order of the decision. A known liveState name wins over the flags; without
// one, a closed resolution is ended or recorded depending on its decision, and an open one is live
// or idle depending on whether it is circulated.
void ResolutionRecordsTest::liveState_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("state");

    // The name is matched without its blanks and without regard to case, and it beats isClosed,
    // which alone would give ended.
    QTest::newRow("named in capitals") << R"({"liveState":" LIVE ","isClosed":true})"_ba << u"live"_s;
    QTest::newRow("named recorded") << R"({"liveState":"Recorded"})"_ba << u"recorded"_s;
    QTest::newRow("unknown name, open, circulated")
        << R"({"liveState":"running","isCirculated":true})"_ba << u"live"_s;
    QTest::newRow("open, not circulated") << R"({"isCirculated":false})"_ba << u"idle"_s;
    // Text is not taken as a flag, so "true" counts as not circulated and the state is idle.
    QTest::newRow("circulated as text") << R"({"isCirculated":"true"})"_ba << u"idle"_s;
    QTest::newRow("closed, no decision") << R"({"isClosed":true})"_ba << u"ended"_s;
    // A dash or "pending" stands for no decision yet, again ignoring blanks and case, so the
    // resolution is ended but not recorded.
    QTest::newRow("closed, dash") << R"({"isClosed":true,"decisionLabel":" - "})"_ba << u"ended"_s;
    QTest::newRow("closed, pending") << R"({"isClosed":true,"decisionLabel":"PENDING"})"_ba << u"ended"_s;
    QTest::newRow("closed, approved")
        << R"({"isClosed":true,"decisionLabel":"approved"})"_ba << u"recorded"_s;
}

void ResolutionRecordsTest::liveState()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, state);
    QCOMPARE(ResolutionDetails::fromJson(object(json)).liveState, state);
}

void ResolutionRecordsTest::decisionLabel_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("approved") << u"Approved"_s << u"Approved"_s;
    QTest::newRow("not approved with blanks") << u"  notApproved "_s << u"Not Approved"_s;
    QTest::newRow("others") << u"others"_s << u"Other"_s;
    QTest::newRow("other") << u"OTHER"_s << u"Other"_s;
    // Blanks are ignored only to recognise a known value. One that is not recognised is returned
    // exactly as it came, with the blanks around it.
    QTest::newRow("unknown kept untrimmed") << u" Deferred "_s << u" Deferred "_s;
}

void ResolutionRecordsTest::decisionLabel()
{
    QFETCH(QString, value);
    QFETCH(QString, label);
    QCOMPARE(resolutionDecisionLabel(value), label);
}

void ResolutionRecordsTest::formKinds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("question");
    // Carried as an int, so a failed comparison prints numbers rather than the names of the kinds.
    QTest::addColumn<int>("kind");
    QTest::newRow("radio with blanks") << u" Radio "_s << u"Pick"_s << int(FormItemKind::radio);
    // A paragraph is text to read unless it asks something. A question of blanks only counts as
    // none, while "Why?" in the next row turns the same type into a multi-line input.
    QTest::newRow("paragraph without question") << u"paragraph"_s << u"  "_s << int(FormItemKind::paragraph);
    QTest::newRow("paragraph with question") << u"paragraph"_s << u"Why?"_s << int(FormItemKind::multiLine);
    QTest::newRow("header") << u"HEADER"_s << u""_s << int(FormItemKind::heading);
    QTest::newRow("checkboxes") << u"checkboxes"_s << u"Which?"_s << int(FormItemKind::checkbox);
    // A type that is not recognised becomes a one-line input, so its question can still be
    // answered.
    QTest::newRow("unknown type") << u"date"_s << u"When?"_s << int(FormItemKind::oneLine);
}

void ResolutionRecordsTest::formKinds()
{
    QFETCH(QString, type);
    QFETCH(QString, question);
    QFETCH(int, kind);
    ResolutionFormItem item;
    item.type = type;
    item.question = question;
    QCOMPARE(int(formItemKind(item)), kind);
}

void ResolutionRecordsTest::collectAnswers_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QString>("saved");
    // Steps applied before collecting: "text:id=value", "rate:id=4", "tick:id=a", "untick:id=a",
    // "radio:id=a", "cell:id=row>col".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    // Only t and r take input. The section gives no member even though it has includeComment, and
    // the paragraph has no question, so the collected members are t, t__comment and r, in form
    // order.
    const QByteArray mixed =
        R"([{"id":"h","type":"section","sectionTitle":"Part A","includeComment":true},
            {"id":"p","type":"paragraph","paragraphText":"Read this"},
            {"id":"t","type":"text","question":"Name","includeComment":true},
            {"id":"r","type":"rating","question":"Score"}])";
    QTest::newRow("three members in order")
        << mixed << u"{}"_s << QStringList{u"text:t=Agreed"_s, u"rate:r=4"_s}
        << uR"({"t":"Agreed","t__comment":"","r":"4"})"_s;
    // The shape of a missing answer depends on the kind: a checkbox gives an empty list, a matrix
    // an empty object, and a radio or long text an empty string.
    QTest::newRow("empty answers")
        << R"([{"id":"c","type":"checkbox","choices":["a","b"]},{"id":"m","type":"matrix","rows":["x"],"columns":["1"]},
              {"id":"o","type":"radio","choices":["a"]},{"id":"l","type":"longtext"}])"_ba
        << u"{}"_s << QStringList() << uR"({"c":[],"m":{},"o":"","l":""})"_s;
    // Ticking c, a, b gives [c,a,b], and unticking a leaves [c,b]. The order of the choices in the
    // form plays no part.
    QTest::newRow("ticks in tick order")
        << R"([{"id":"c","type":"checkbox","choices":["a","b","c"]}])"_ba << u"{}"_s
        << QStringList{u"tick:c=c"_s, u"tick:c=a"_s, u"tick:c=b"_s, u"untick:c=a"_s}
        << uR"({"c":["c","b"]})"_s;
    // Saved text that is not JSON is treated like no saved answers: each input still gets its
    // member, with an empty value.
    QTest::newRow("invalid saved answers")
        << mixed << u"{not json"_s << QStringList() << uR"({"t":"","t__comment":"","r":""})"_s;
    // Saved values are converted by kind. The rating 3 becomes "3" and the list entry 2 becomes
    // "2", but a number saved for a radio (n) or a text (u) is dropped and gives an empty string.
    QTest::newRow("saved answers of every kind")
        << R"([{"id":"r","type":"rating"},{"id":"o","type":"singlechoice","choices":["a"]},
              {"id":"n","type":"radio"},{"id":"c","type":"checkbox"},{"id":"m","type":"matrix"},
              {"id":"t","type":"text","includeComment":true},{"id":"u","type":"text"}])"_ba
        << uR"({"r":3,"o":"a","n":5,"c":["x",2],"m":{"row":"col"},"t":"hi","t__comment":"why","u":7})"_s
        << QStringList()
        << uR"({"r":"3","o":"a","n":"","c":["x","2"],"m":{"row":"col"},"t":"hi","t__comment":"why","u":""})"_s;
    // Choosing another column for y replaces its value without moving it: y>1, x>2, y>2 gives y
    // first with "2", then x with "2".
    QTest::newRow("matrix rows change in place")
        << R"([{"id":"m","type":"matrix","rows":["x","y"],"columns":["1","2"]}])"_ba << u"{}"_s
        << QStringList{u"cell:m=y>1"_s, u"cell:m=x>2"_s, u"cell:m=y>2"_s} << uR"({"m":{"y":"2","x":"2"}})"_s;
}

void ResolutionRecordsTest::collectAnswers()
{
    QFETCH(QByteArray, form);
    QFETCH(QString, saved);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    ResolutionFormAnswers answers(formOf(form), saved);
    for (const QString& step : steps) {
        // A step is cut at its first colon and then at the first equals sign, so "cell:m=y>1"
        // gives cell, m and "y>1", which the cell branch splits again into row y and column 1. A
        // value may hold further equals signs, an id may not.
        const QString op = step.section(u':', 0, 0);
        const QString id = step.section(u':', 1).section(u'=', 0, 0);
        const QString value = step.section(u'=', 1);
        if (op == "text"_L1)
            answers.setText(id, value);
        else if (op == "rate"_L1)
            answers.setRating(id, value);
        else if (op == "tick"_L1 || op == "untick"_L1)
            answers.setTicked(id, value, op == "tick"_L1);
        else if (op == "radio"_L1)
            answers.chooseRadio(id, value);
        else if (op == "cell"_L1)
            answers.setMatrixColumn(id, value.section(u'>', 0, 0), value.section(u'>', 1));
    }
    // Compared as text, so the order of the members counts too. Parsing both sides into a
    // QJsonObject would lose that, since it keeps its keys sorted.
    QCOMPARE(answers.collectAnswersJson(), expected);
}

void ResolutionRecordsTest::grouping()
{
    // The id " M-2 " has to match the "m-2" of r2, so ids are compared without blanks and case,
    // and the title is trimmed before it is used.
    const QList<MeetingInvitation> feed = [] {
        MeetingInvitation a;
        a.meetingId = u" M-2 "_s;
        a.meetingTitle = u" audit committee "_s;
        MeetingInvitation untitled;
        untitled.meetingId = u"m-9"_s;
        return QList<MeetingInvitation>{a, untitled};
    }();
    const QList<ResolutionItem> items{
        item(u"r1"_s, u"m-1"_s, u"Board Q1"_s),
        item(u"r2"_s, u"m-2"_s, u""_s),                     // title from the user's meetings
        item(u"r3"_s, u" M-1 "_s, u"Board Q1 (revised)"_s), // same meeting; its title wins
        item(u"r4"_s, u"m-9"_s, u""_s),                     // the feed has no title for it
        item(u"r5"_s, u""_s, u"Orphan title"_s),            // no meeting id
        item(u"r6"_s, u"m-3"_s, u"Zeta review"_s),
    };
    // Groups are sorted by title without regard to case: a case-sensitive sort would put "audit
    // committee" after "Zeta review". Inside a group, and among the ungrouped, the items keep
    // their input order.
    QCOMPARE(describe(groupResolutionsByMeeting(items, meetingTitlesById(feed))),
             u"audit committee=r2; Board Q1 (revised)=r1,r3; Zeta review=r6; ungrouped=r4,r5"_s);
    // Before the meetings load, the resolution without its own title is ungrouped.
    QCOMPARE(describe(groupResolutionsByMeeting(items, {})),
             u"Board Q1 (revised)=r1,r3; Zeta review=r6; ungrouped=r2,r4,r5"_s);
}

void ResolutionRecordsTest::filtering_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("ids");
    QTest::newRow("meeting, all") << u"meeting"_s << u""_s << u"m1,m2"_s;
    QTest::newRow("standalone, all") << u"standalone"_s << u""_s << u"s1"_s;
    QTest::newRow("search by meeting title") << u"meeting"_s << u"audit"_s << u"m2"_s;
    QTest::newRow("search by subject") << u"meeting"_s << u"dividend"_s << u"m1"_s;
    // Only s1 has "charter" in its subject, and the source has already excluded it, so the search
    // finds nothing.
    QTest::newRow("standalone never under meeting") << u"meeting"_s << u"charter"_s << u""_s;
}

void ResolutionRecordsTest::filtering()
{
    QFETCH(QString, source);
    QFETCH(QString, search);
    QFETCH(QString, ids);
    // The standalone item sits between the two from meetings, so "m1,m2" also shows that filtering
    // keeps the input order.
    const QList<ResolutionItem> items{
        item(u"m1"_s, u"a"_s, u"Board"_s, true, u"Interim Dividend"_s),
        item(u"s1"_s, u""_s, u""_s, false, u"Charter update"_s),
        item(u"m2"_s, u"b"_s, u"Audit Committee"_s, true, u"Auditor fees"_s),
    };
    QStringList kept;
    for (const ResolutionItem& r : filterResolutions(items, source, search))
        kept << r.id;
    QCOMPARE(kept.join(u','), ids);
}

QTEST_GUILESS_MAIN(ResolutionRecordsTest)
#include "tst_resolution_records.moc"
