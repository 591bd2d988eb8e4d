/*
 * Checks how review-room tasks and documents are read from loosely shaped JSON, and the rules that
 * work on them: status names and labels, page ranges, signatures, filters, cover options and
 * decision notes. Most tests are tables: a _data function fills rows, and the function of the same
 * name fetches one row by column name and compares the result. The small helpers at the top build
 * records from JSON or page numbers and flatten results into text, so a row can state its
 * expectation as one string. The language is shared state, so tests that switch it set it back to
 * English.
 */
#include "core/errors/unreadable_answer.h"
#include "core/l10n/l10n.h"
#include "features/review_rooms/review_room_status.h"
#include "features/review_rooms/review_room_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;
using namespace quorvel::review_room;

namespace {

// Broken JSON here is a mistake in the test itself, so it aborts the run instead of passing an
// empty value on. QJsonDocument holds a list or an object at the top, which is why a bare text has
// to be passed as a QJsonValue directly.
QJsonValue parsed(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("test JSON does not parse: %s", json.constData());
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

ReviewRoomDocument document(const QByteArray& json)
{
    return ReviewRoomDocument::fromJson(parsed(json).toObject());
}

// "roomId:purpose:count" per task.
QString describe(const QList<ReviewRoomTask>& tasks)
{
    QStringList out;
    // The two texts are filled in by one call and the number by a second one, which takes the
    // remaining marker: r1, ForReview and 2 give "r1:ForReview:2".
    for (const ReviewRoomTask& t : tasks)
        out.append(u"%1:%2:%3"_s.arg(t.roomId, t.purpose).arg(t.documentsCount));
    return out.join(u',');
}

// Page lists like "3,4" for a set of signed pages.
QSet<int> pages(const QString& list)
{
    QSet<int> out;
    // Without skipping empty parts, an empty list would yield one empty text, which toInt turns
    // into a signed page 0.
    for (const QString& p : list.split(u',', Qt::SkipEmptyParts))
        out.insert(p.toInt());
    return out;
}

// Builds a document by page range. A null archive is replaced by "a-" and the id, while an empty
// but non-null one is kept, so a test can ask for a document without an archive id.
ReviewRoomDocument range(const QString& id, int start, int count, const QString& archive = {})
{
    ReviewRoomDocument d;
    d.id = id;
    d.documentArchiveId = archive.isNull() ? u"a-"_s + id : archive;
    d.startPage = start;
    d.pageCount = count;
    return d;
}

// Keeps the order of the map, so comparing this text also checks the order of the entries.
QString mapText(const StatusMap& map)
{
    QStringList out;
    for (const auto& [k, v] : map)
        out.append(k + u'=' + v);
    return out.join(u',');
}

} // namespace

// Qt Test pairs a slot with the one named after it plus _data and runs it once per row. The names
// and types in QFETCH must match the columns added there.
class ReviewRoomRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void taskLists_data();
    void taskLists();
    void unreadableWrapper();
    void taskFields();
    void documentFields_data();
    void documentFields();

    void normalize_data();
    void normalize();
    void labels_data();
    void labels();
    void overallStatus_data();
    void overallStatus();
    void documentKeys_data();
    void documentKeys();
    void signedPages_data();
    void signedPages();
    void pageOwner_data();
    void pageOwner();
    void statusFilter_data();
    void statusFilter();
    void options();
    void mapsEqual_data();
    void mapsEqual();
    void noteReading_data();
    void noteReading();
    void noteRoundTrip();
};

void ReviewRoomRecordsTest::taskLists_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");

    // The second task has neither a count nor a document list, so its count is expected to be 0.
    const QByteArray list = R"([{"roomId":"r1","purpose":"ForReview","documentsCount":2},
                               {"roomId":"r2","purpose":"ForSignOff"}])";
    QTest::newRow("bare list") << list << u"r1:ForReview:2,r2:ForSignOff:0"_s;
    QTest::newRow("under tasks") << R"({"tasks":)" + list + "}" << u"r1:ForReview:2,r2:ForSignOff:0"_s;
    // A null under one list key counts as absent, and the search moves on to the next key.
    QTest::newRow("null items, then data")
        << R"({"items":null,"data":)" + list + "}" << u"r1:ForReview:2,r2:ForSignOff:0"_s;
    QTest::newRow("items wins over tasks")
        << R"({"items":[{"roomId":"i"}],"tasks":[{"roomId":"t"}]})"_ba << u"i::0"_s;
    // An object with no known list key is an empty result, not an error; a known key holding
    // something else throws, as unreadableWrapper shows.
    QTest::newRow("object without a list key") << R"({"rooms":[{"roomId":"x"}]})"_ba << QString();
    QTest::newRow("non-objects skipped") << R"([1,"x",{"roomId":"r"},null])"_ba << u"r::0"_s;
}

void ReviewRoomRecordsTest::taskLists()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    QCOMPARE(describe(ReviewRoomTask::listFrom(parsed(answer))), expected);
}

void ReviewRoomRecordsTest::unreadableWrapper()
{
    // A list key that is present, not null and not a list must throw, so that a malformed answer
    // is not mistaken for "no tasks".
    QVERIFY_THROWS_EXCEPTION(UnreadableAnswer, ReviewRoomTask::listFrom(parsed(R"({"items":{"a":1}})")));
    // The null is passed over first; it is the text under the second key that throws.
    QVERIFY_THROWS_EXCEPTION(UnreadableAnswer,
                             ReviewRoomTask::listFrom(parsed(R"({"items":null,"tasks":"x"})")));
    // A whole answer that is neither list nor object gives no tasks and does not throw.
    QCOMPARE(ReviewRoomTask::listFrom(QJsonValue(u"text"_s)).size(), 0);
}

void ReviewRoomRecordsTest::taskFields()
{
    // Mixes types on purpose: a numeric id becomes text, a flag sent as text stays false, 62.8 is
    // cut to 62, and the 5 among the documents is dropped, which leaves three. Keys are
    // case-sensitive, so the second title has no effect.
    const ReviewRoomTask t = ReviewRoomTask::fromJson(parsed(R"({
        "roomId": 42, "roomTitle": "Audit", "reviewerId": null, "decisionNote": "n",
        "dueDate": "2026-03-05T10:00:00Z", "isOverdue": "true", "reviewerStatus": "InProgress",
        "completionPercent": 62.8, "docs": [{"id":"d1"}, 5, {"id":"d2"}, {"id":"d3"}],
        "workspaces": ["Board", 7], "RoomTitle": "ignored"})")
                                                          .toObject());
    QCOMPARE(t.roomId, u"42"_s);
    QCOMPARE(t.roomTitle, u"Audit"_s);
    QCOMPARE(t.reviewerId, QString());
    QCOMPARE(t.dueDate, QDateTime(QDate(2026, 3, 5), QTime(10, 0), QTimeZone::utc()));
    // Comparing two QDateTime values compares the moment, not how the zone is stored, so the time
    // spec needs a check of its own.
    QCOMPARE(t.dueDate.timeSpec(), Qt::TimeZone);
    QVERIFY(!t.isOverdue);
    QCOMPARE(t.completionPercent, 62);
    // No count was sent, so it comes from the documents that could be read, not from the four list
    // entries.
    QCOMPARE(t.documentsCount, 3);
    QCOMPARE(t.documents.size(), 3);
    QCOMPARE(t.workspaces, QStringList({u"Board"_s, u"7"_s}));

    // Here the values have the wrong type: numbers sent as text are not converted, an unreadable
    // date becomes null, and a single text is not taken as a list of workspaces. The object under
    // "documents" is passed over in favour of the list under "docs".
    const ReviewRoomTask textual = ReviewRoomTask::fromJson(parsed(R"({
        "completionPercent": "62", "documentsCount": "4", "dueDate": "soon", "isOverdue": true,
        "documents": {"id":"x"}, "docs": [{"id":"d"}], "workspaces": "Board"})")
                                                                .toObject());
    QCOMPARE(textual.completionPercent, 0);
    QCOMPARE(textual.documentsCount, 1); // counted from the list under "docs"
    QVERIFY(textual.dueDate.isNull());
    QVERIFY(textual.isOverdue);
    QVERIFY(textual.workspaces.isEmpty());
}

void ReviewRoomRecordsTest::documentFields_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // id|archive|title|file|status|start|count|copy|display

    // Where two keys for one field are present, the first wins: "r" over "i" for the id and "a"
    // over "b" for the archive.
    QTest::newRow("first keys") << R"({"reviewRoomDocumentId":"r","id":"i","documentArchiveId":"a",
        "archiveId":"b","title":"T","fileName":"f.pdf","reviewStatus":"Approved","startPageNumber":2,
        "pageCount":3,"reviewedCopyAvailable":true})"_ba
                                << u"r|a|T|f.pdf|Approved|2|3|1|T"_s;
    // The status is stored as sent, so "done" is not yet turned into DoneReview at this stage.
    QTest::newRow("later keys") << R"({"id":"i","attachmentId":"c","documentTitle":"D",
        "originalFileName":"o.pdf","decisionStatus":"done","pageNo":5,"pages":2,"hasReviewedCopy":true})"_ba
                                << u"i|c|D|o.pdf|done|5|2|1|D"_s;
    // One name fills both title and file name when neither has a better source. The documentId
    // value lands in the archive id, and the document's own id stays empty.
    QTest::newRow("empty title falls to name") << R"({"title":"","name":"Budget.pdf","documentId":"z"})"_ba
                                               << u"|z|Budget.pdf|Budget.pdf||1|1|0|Budget.pdf"_s;
    QTest::newRow("file name wins over name") << R"({"name":"N","fileName":"F"})"_ba << u"||N|F||1|1|0|N"_s;
    // The title field itself stays empty; displayTitle falls back to the file name.
    QTest::newRow("no title: file name shown") << R"({"fileName":"F"})"_ba << u"|||F||1|1|0|F"_s;
    QTest::newRow("start page before page number") << R"({"startPage":4,"pageNo":9})"_ba << u"|||||4|1|0|"_s;
    // Text is not converted to a number, so the start page keeps its default of 1.
    QTest::newRow("numeric text is not a page") << R"({"startPageNumber":"7"})"_ba << u"|||||1|1|0|"_s;
    // A value of the wrong type does not end the search: "7" is passed over for 3, and "2" for
    // 2.9, which is cut to 2.
    QTest::newRow("text skipped for the next number")
        << R"({"startPageNumber":"7","startPage":3,"pageCount":"2","pages":2.9})"_ba << u"|||||3|2|0|"_s;
    // Text fields pass over null and empty values and accept a number, so the id becomes "7" and
    // the title comes from the third key tried.
    QTest::newRow("null and blank skipped by pick")
        << R"({"reviewRoomDocumentId":null,"id":7,"title":"","documentTitle":null,"label":"L"})"_ba
        << u"7||L|||1|1|0|L"_s;
    QTest::newRow("converted copy is no reviewed copy") << R"({"convertedUrl":"/x"})"_ba << u"|||||1|1|0|"_s;
    // An address for the reviewed copy is enough; no separate flag is needed.
    QTest::newRow("reviewed copy address") << R"({"reviewedCopyDownloadUrl":"/x"})"_ba << u"|||||1|1|1|"_s;
    // A flag has to be a real JSON boolean; neither the text "true" nor the number 1 sets it.
    QTest::newRow("flags as text") << R"({"reviewedCopyAvailable":"true","hasReviewedCopy":1})"_ba
                                   << u"|||||1|1|0|"_s;
    QTest::newRow("camelCase only") << R"({"Id":"x","Title":"T","StartPage":3})"_ba << u"|||||1|1|0|"_s;
}

void ReviewRoomRecordsTest::documentFields()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const ReviewRoomDocument d = document(json);
    // Joining the fields into one line lets a failure show the whole record, and the flag is
    // written as 1 or 0 to fit the table.
    const QString got = QStringList{d.id,
                                    d.documentArchiveId,
                                    d.title,
                                    d.fileName,
                                    d.reviewStatus,
                                    QString::number(d.startPage),
                                    QString::number(d.pageCount),
                                    d.reviewedCopyAvailable ? u"1"_s : u"0"_s,
                                    d.displayTitle()}
                            .join(u'|');
    QCOMPARE(got, expected);
}

void ReviewRoomRecordsTest::normalize_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Known names are matched without regard to case or outer blanks and come back in one fixed
    // spelling.
    QTest::newRow("upper with blanks") << u"  APPROVED "_s << u"Approved"_s;
    QTest::newRow("blanks only") << u"   "_s << u"Pending"_s;
    QTest::newRow("empty") << QString() << u"Pending"_s;
    // Blanks and underscores inside a word are not removed, so this text matches no known name and
    // comes back unchanged.
    QTest::newRow("blank inside a word") << u"In Progress"_s << u"In Progress"_s;
    QTest::newRow("underscore inside a word") << u"in_progress"_s << u"in_progress"_s;
    QTest::newRow("not normalised") << u"NoResponse"_s << u"NoResponse"_s;
    // Trimming serves the matching alone; an unknown status is returned as it came, blanks
    // included.
    QTest::newRow("unknown keeps its blanks") << u" Odd "_s << u" Odd "_s;
    // Short forms are accepted as well: "done" stands for DoneReview and, in the next row,
    // "Signed" for SignedOff.
    QTest::newRow("done") << u"done"_s << u"DoneReview"_s;
    QTest::newRow("signed") << u"Signed"_s << u"SignedOff"_s;
    QTest::newRow("returned") << u"returnedWITHcomments"_s << u"ReturnedWithComments"_s;
    QTest::newRow("in progress") << u"INPROGRESS"_s << u"InProgress"_s;
    QTest::newRow("rejected") << u"rejected"_s << u"Rejected"_s;
}

void ReviewRoomRecordsTest::normalize()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(normalizeStatus(input), expected);
}

// Each input has two labels, one for a reviewer's status and one for a document's, and they differ
// for the same word: "done" reads "Done reviewing" for the reviewer but "Done" for the document.
void ReviewRoomRecordsTest::labels_data()
{
    QTest::addColumn<bool>("arabic");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("document");
    QTest::newRow("empty") << false << QString() << u"Pending"_s << u"Pending"_s;
    QTest::newRow("done") << false << u"done"_s << u"Done reviewing"_s << u"Done"_s;
    // The two labels treat an unknown word differently: the reviewer's label repeats it, the
    // document's falls back to Pending.
    QTest::newRow("unknown") << false << u"Escalated"_s << u"Escalated"_s << u"Pending"_s;
    // A document has no label for work in progress, so it reads Pending; an approved one, in the
    // next row, shares "Done" with a finished review.
    QTest::newRow("in progress") << false << u"InProgress"_s << u"In progress"_s << u"Pending"_s;
    QTest::newRow("approved") << false << u"approved"_s << u"Approved"_s << u"Done"_s;
    QTest::newRow("signed") << false << u"signedoff"_s << u"Signed"_s << u"Signed"_s;
    QTest::newRow("returned") << false << u"ReturnedWithComments"_s << u"Returned with comments"_s
                              << u"Returned"_s;
    QTest::newRow("rejected") << false << u"REJECTED"_s << u"Rejected"_s << u"Rejected"_s;
    QTest::newRow("blanks only") << false << u"  "_s << u"Pending"_s << u"Pending"_s;
    // The labels are the application's own texts and follow the language; a status the application
    // does not know is the server's word and stays as sent.
    QTest::newRow("arabic done") << true << u"done"_s << u"اكتملت المراجعة"_s << u"تم"_s;
    QTest::newRow("arabic returned") << true << u"ReturnedWithComments"_s << u"أُعيدت مع تعليقات"_s
                                     << u"مُعادة"_s;
    QTest::newRow("arabic empty") << true << QString() << u"قيد الانتظار"_s << u"قيد الانتظار"_s;
    QTest::newRow("arabic unknown") << true << u"Escalated"_s << u"Escalated"_s << u"قيد الانتظار"_s;
}

void ReviewRoomRecordsTest::labels()
{
    QFETCH(bool, arabic);
    QFETCH(QString, input);
    QFETCH(QString, status);
    QFETCH(QString, document);
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    // QCOMPARE leaves the function on a failure, so the reset sits in a scope guard; otherwise a
    // failed Arabic row would leave later tests in Arabic.
    const auto english = qScopeGuard([] { L10n::setLanguage(AppLanguage::english); });
    QCOMPARE(statusLabel(input), status);
    QCOMPARE(docStatusLabel(input), document);
}

void ReviewRoomRecordsTest::overallStatus_data()
{
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<int>("documents");
    QTest::addColumn<QStringList>("statuses"); // for d0, d1, ... ; "-" leaves the key out
    QTest::addColumn<QString>("expected");
    // With no documents there is nothing to approve, and the room must not count as complete just
    // because no document contradicts it.
    QTest::newRow("no documents") << u"ForApproval"_s << 0 << QStringList() << u"InProgress"_s;
    // The finishing status depends on the purpose: an approval room needs Approved, and a finished
    // review does not count towards it.
    QTest::newRow("done reviews in an approval room")
        << u"ForApproval"_s << 2 << QStringList{u"DoneReview"_s, u"DoneReview"_s} << u"InProgress"_s;
    QTest::newRow("approved in any case")
        << u"ForApproval"_s << 2 << QStringList{u"approved"_s, u"APPROVED"_s} << u"Approved"_s;
    // A document without an entry in the map holds the room back just like a pending one.
    QTest::newRow("a missing key") << u"ForApproval"_s << 2 << QStringList{u"Approved"_s, u"-"_s}
                                   << u"InProgress"_s;
    QTest::newRow("review room done") << u"ForReview"_s << 1 << QStringList{u"done"_s} << u"DoneReview"_s;
    // The purpose, unlike the statuses, is matched by exact case. The lower-case word is treated
    // as a review room, so DoneReview completes it.
    QTest::newRow("lower-case purpose is a review")
        << u"forapproval"_s << 1 << QStringList{u"DoneReview"_s} << u"DoneReview"_s;
    QTest::newRow("signed off") << u"ForSignOff"_s << 1 << QStringList{u"Signed"_s} << u"SignedOff"_s;
    // A rejected document does not reject the room; the derived status stays InProgress.
    QTest::newRow("rejected stays in progress")
        << u"ForReview"_s << 1 << QStringList{u"Rejected"_s} << u"InProgress"_s;
}

void ReviewRoomRecordsTest::overallStatus()
{
    QFETCH(QString, purpose);
    QFETCH(int, documents);
    QFETCH(QStringList, statuses);
    QFETCH(QString, expected);
    QList<ReviewRoomDocument> docs;
    StatusMap map;
    for (int i = 0; i < documents; ++i) {
        docs.append(range(u"d%1"_s.arg(i), 1, 1));
        // Leaving the entry out differs from adding an empty status, which is why "-" exists as a
        // marker.
        if (statuses.value(i) != u"-")
            map.append({u"d%1"_s.arg(i), statuses.value(i)});
    }
    QCOMPARE(deriveOverallStatus(purpose, docs, map), expected);
}

void ReviewRoomRecordsTest::documentKeys_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The last page is start plus count minus 1, here 3 + 2 - 1 = 4. The archive id matters for
    // the key when the document has no id of its own.
    QTest::newRow("id wins") << u"d1"_s << u"X"_s << 3 << 2 << u"d1"_s << 3 << 4;
    QTest::newRow("archive with range") << QString() << u"X"_s << 3 << 2 << u"X:3:2"_s << 3 << 4;
    // Start and count are both raised to at least 1, and the key shows the corrected numbers, not
    // the zeros that were sent.
    QTest::newRow("zero pages count as one") << QString() << u"X"_s << 0 << 0 << u"X:1:1"_s << 1 << 1;
    // Without an id and an archive id the key is empty, though the page range still works.
    QTest::newRow("nothing") << QString() << QString() << 5 << 1 << QString() << 5 << 5;
    // The start is corrected before the end is worked out: -2 becomes 1, so three pages end at 3;
    // the raw start would give 0.
    QTest::newRow("negative start") << QString() << u"Y"_s << -2 << 3 << u"Y:1:3"_s << 1 << 3;
}

void ReviewRoomRecordsTest::documentKeys()
{
    QFETCH(QString, id);
    QFETCH(QString, archive);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(QString, key);
    QFETCH(int, first);
    QFETCH(int, last);
    // A null archive would make range invent "a-" plus the id, so an empty non-null text is passed
    // to keep the archive id really empty.
    const ReviewRoomDocument d = range(id, start, count, archive.isNull() ? u""_s : archive);
    QCOMPARE(reviewRoomDocumentKey(d), key);
    QCOMPARE(documentStartPage(d), first);
    QCOMPARE(documentEndPage(d), last);
}

void ReviewRoomRecordsTest::signedPages_data()
{
    QTest::addColumn<int>("documents"); // documents on pages 3-4 and 9, the first n of them
    QTest::addColumn<QString>("signedPages");
    QTest::addColumn<QString>("firstSigned"); // of the first document
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("all");
    // One signed page anywhere in its range signs a document: page 3 or page 4 is enough for the
    // first one, while pages 2 and 5 lie just outside.
    QTest::newRow("page 3") << 2 << u"3"_s << u"yes"_s << 1 << false;
    QTest::newRow("page 4") << 2 << u"4"_s << u"yes"_s << 1 << false;
    QTest::newRow("page 2") << 2 << u"2"_s << u"no"_s << 0 << false;
    QTest::newRow("page 5") << 2 << u"5"_s << u"no"_s << 0 << false;
    QTest::newRow("both") << 2 << u"4,9"_s << u"yes"_s << 2 << true;
    QTest::newRow("no documents, no pages") << 0 << QString() << QString() << 0 << false;
    // Without documents, one signed page is enough for "all signed", although the count of signed
    // documents stays 0; with no signed page the answer is false.
    QTest::newRow("no documents, page 7") << 0 << u"7"_s << QString() << 0 << true;
}

void ReviewRoomRecordsTest::signedPages()
{
    QFETCH(int, documents);
    QFETCH(QString, signedPages);
    QFETCH(QString, firstSigned);
    QFETCH(int, count);
    QFETCH(bool, all);
    const QList<ReviewRoomDocument> docs =
        QList<ReviewRoomDocument>{range(u"a"_s, 3, 2), range(u"b"_s, 9, 1)}.first(documents);
    const QSet<int> signedSet = pages(signedPages);
    // first() needs a non-empty list, so the rows without documents skip this check and leave
    // their column empty.
    if (!docs.isEmpty())
        QCOMPARE(isDocumentSigned(docs.first(), signedSet) ? u"yes"_s : u"no"_s, firstSigned);
    QCOMPARE(signedDocumentCount(docs, signedSet), count);
    QCOMPARE(allDocumentsSigned(docs, signedSet), all);
}

void ReviewRoomRecordsTest::pageOwner_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("owner");
    QTest::newRow("first range") << 2 << u"a"_s;
    QTest::newRow("second range") << 4 << u"b"_s;
    // A page that no document covers goes to the first document in the list, whether it lies past
    // the end or, like page 7, in a gap; the nearest document is not looked for.
    QTest::newRow("beyond every range") << 12 << u"a"_s;
    QTest::newRow("in a gap") << 7 << u"a"_s;
}

void ReviewRoomRecordsTest::pageOwner()
{
    QFETCH(int, page);
    QFETCH(QString, owner);
    // The documents cover pages 1 to 3, 4 to 5 and 9, which leaves 6 to 8 as the gap.
    const QList<ReviewRoomDocument> docs{range(u"a"_s, 1, 3), range(u"b"_s, 4, 2), range(u"c"_s, 9, 1)};
    QCOMPARE(documentForPage(docs, page).value().id, owner);
    // The fallback to the first document needs a list with one in it; an empty list gives no owner
    // at all.
    QVERIFY(!documentForPage({}, page).has_value());
}

void ReviewRoomRecordsTest::statusFilter_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("passes");
    // Opened counts as pending for the filter, as an empty status does in the next row.
    QTest::newRow("opened is pending") << u"Opened"_s << u"pending"_s << true;
    QTest::newRow("empty is pending") << QString() << u"pending"_s << true;
    QTest::newRow("approved completes") << u"approved"_s << u"completed"_s << true;
    // Rejected belongs to neither "completed" nor "pending", so a rejected task drops out under
    // both filters.
    QTest::newRow("rejected does not complete") << u"Rejected"_s << u"completed"_s << false;
    // A filter key the function does not know lets the task through instead of hiding it.
    QTest::newRow("rejected, other key") << u"Rejected"_s << u"archived"_s << true;
    QTest::newRow("rejected, pending") << u"Rejected"_s << u"pending"_s << false;
    QTest::newRow("in progress") << u"inprogress"_s << u"inprogress"_s << true;
    QTest::newRow("done is not in progress") << u"done"_s << u"inprogress"_s << false;
    QTest::newRow("all") << u"ReturnedWithComments"_s << u"all"_s << true;
}

void ReviewRoomRecordsTest::statusFilter()
{
    QFETCH(QString, status);
    QFETCH(QString, filter);
    QFETCH(bool, passes);
    QCOMPARE(matchesStatusFilter(status, filter), passes);
}

void ReviewRoomRecordsTest::options()
{
    using O = StatusOption;
    // The reviewer's "Pending" choice sends InProgress, whereas the same label in the document
    // options below sends Pending.
    const QList<O> review{{u"Pending"_s, u"InProgress"_s},
                          {u"Mark done reviewing"_s, u"DoneReview"_s},
                          {u"Return with comments"_s, u"ReturnedWithComments"_s}};
    QCOMPARE(coverReviewerOptions(u"ForReview"_s), review);
    QCOMPARE(coverReviewerOptions(u"ForApproval"_s),
             (QList<O>{{u"Pending"_s, u"InProgress"_s},
                       {u"Approve"_s, u"Approved"_s},
                       {u"Reject"_s, u"Rejected"_s},
                       {u"Return with comments"_s, u"ReturnedWithComments"_s}}));
    // value(1) returns a default entry when the list is too short, so the comparison fails instead
    // of stopping the run as an index out of range could.
    QCOMPARE(coverReviewerOptions(u"ForSignOff"_s).value(1), (O{u"Sign off"_s, u"SignedOff"_s}));
    QCOMPARE(coverReviewerOptions(u"ForSignOff"_s).size(), 4);
    QCOMPARE(coverDocOptions(u"ForSignOff"_s),
             (QList<O>{{u"Pending"_s, u"Pending"_s}, {u"Signed"_s, u"SignedOff"_s}}));
    QCOMPARE(coverDocOptions(u"ForApproval"_s).value(1), (O{u"Approved"_s, u"Approved"_s}));
    // The purpose is case-sensitive here too: a lower-case one gets the options of a review room.
    QCOMPARE(coverDocOptions(u"forsignoff"_s).value(1), (O{u"Done"_s, u"DoneReview"_s}));

    // The labels are shown as they are and follow the language; the values stay the server's words.
    L10n::setLanguage(AppLanguage::arabic);
    // The guard is set up before the comparisons, because each of them can leave the function
    // early.
    const auto english = qScopeGuard([] { L10n::setLanguage(AppLanguage::english); });
    QCOMPARE(coverReviewerOptions(u"ForApproval"_s).value(3),
             (O{u"إعادة مع تعليقات"_s, u"ReturnedWithComments"_s}));
    QCOMPARE(coverDocOptions(u"ForSignOff"_s).value(1), (O{u"موقَّعة"_s, u"SignedOff"_s}));
}

void ReviewRoomRecordsTest::mapsEqual_data()
{
    QTest::addColumn<QString>("a"); // k=v,k=v
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("normalised values") << u"d=done"_s << u"d=DoneReview"_s << true;
    QTest::newRow("one against none") << u"d=done"_s << QString() << false;
    QTest::newRow("other key") << u"d=done"_s << u"e=done"_s << false;
    // An empty status equals Pending, so "a=" matches "a=Pending", and the entries are paired by
    // key rather than by position.
    QTest::newRow("order does not matter") << u"a=Pending,b=Approved"_s << u"b=approved,a="_s << true;
    QTest::newRow("different status") << u"a=Pending"_s << u"a=InProgress"_s << false;
}

void ReviewRoomRecordsTest::mapsEqual()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // The text after the first equals sign becomes the value, so "a=" adds an entry with an empty
    // status, not a missing one.
    auto mapOf = [](const QString& text) {
        StatusMap map;
        for (const QString& entry : text.split(u',', Qt::SkipEmptyParts))
            map.append({entry.section(u'=', 0, 0), entry.section(u'=', 1)});
        return map;
    };
    QCOMPARE(statusMapsEqual(mapOf(a), mapOf(b)), equal);
    // The reverse order catches a comparison that walks through one map alone: starting from an
    // empty map it would find no mismatch and miss the extra entry in the other.
    QCOMPARE(statusMapsEqual(mapOf(b), mapOf(a)), equal);
}

void ReviewRoomRecordsTest::noteReading_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks") << u"  "_s << QString();
    // A note may be free text typed by a person, so anything that is not an object with statuses
    // gives an empty map and no error.
    QTest::newRow("not JSON") << u"looks fine"_s << QString();
    QTest::newRow("a list") << u"[1,2]"_s << QString();
    QTest::newRow("no statuses") << u"{\"overallStatus\":\"Approved\"}"_s << QString();
    QTest::newRow("statuses not an object") << u"{\"documentStatuses\":[]}"_s << QString();
    // Values that are not text are kept as their JSON spelling, so 5 gives "5" and null gives
    // "null". Texts are normalised, which turns " signed " into SignedOff.
    QTest::newRow("texts, numbers and null")
        << u"{\"documentStatuses\":{\"d1\":\"approved\",\"d2\":5,\"d3\":null,\"d4\":\" signed \"}}"_s
        << u"d1=Approved,d2=5,d3=null,d4=SignedOff"_s;
}

void ReviewRoomRecordsTest::noteReading()
{
    QFETCH(QString, note);
    QFETCH(QString, expected);
    QCOMPARE(mapText(parseDecisionDocumentStatuses(note)), expected);
}

void ReviewRoomRecordsTest::noteRoundTrip()
{
    // The keys are deliberately out of alphabetical order. QJsonObject sorts its keys, so a note
    // written through it would put "a-doc" first and fail the text comparison below.
    const StatusMap sent{{u"z-doc"_s, u"done"_s}, {u"a-doc"_s, u"Pending"_s}, {u"X:3:2"_s, u"approved"_s}};
    // The zone is 3600 seconds ahead of UTC, so 11:04:05 is written as 10:04:05 with a Z, and
    // milliseconds appear even when they are zero.
    const QString closedOn = closedOnText(QDateTime(QDate(2026, 12, 15), QTime(11, 4, 5), QTimeZone(3600)));
    QCOMPARE(closedOn, u"2026-12-15T10:04:05.000Z"_s);
    const QString note = buildDecisionNote(closedOn, sent, u"InProgress"_s);
    // Members in order, statuses as given.
    QCOMPARE(note, u"{\"documentStatuses\":{\"z-doc\":\"done\",\"a-doc\":\"Pending\",\"X:3:2\":\"approved\"},"
                   "\"overallStatus\":\"InProgress\",\"closedOn\":\"2026-12-15T10:04:05.000Z\"}"_s);
    const StatusMap back = parseDecisionDocumentStatuses(note);
    QVERIFY(statusMapsEqual(back, sent));
    // The note carries "done" as it was given; the change to DoneReview happens on reading.
    QCOMPARE(statusOf(back, u"z-doc"_s), u"DoneReview"_s);
    QCOMPARE(statusOf(back, u"X:3:2"_s), u"Approved"_s);
    // An empty map still writes its member, as an empty object.
    QCOMPARE(
        buildDecisionNote(closedOn, {}, u"SignedOff"_s),
        u"{\"documentStatuses\":{},\"overallStatus\":\"SignedOff\",\"closedOn\":\"2026-12-15T10:04:05.000Z\"}"_s);
}

QTEST_GUILESS_MAIN(ReviewRoomRecordsTest)
#include "tst_review_room_records.moc"
