/*
 * Checks how JSON answers are read into the document records, and how two helper functions label a
 * status and recognise a shared company. The _data slots hold raw JSON or text beside the expected
 * reading; the matching test slot parses it through object() or value(), hands it to the record's
 * reader and compares. File records are flattened into one line by describe(), so a single
 * comparison covers both stored fields and derived answers. The tests pass no state to one another
 * and need neither a server nor a file on disk.
 */
#include "features/documents/active_user.h"
#include "features/documents/doc_acl.h"
#include "features/documents/doc_audit.h"
#include "features/documents/doc_contents.h"
#include "features/documents/doc_status.h"
#include "features/documents/doc_version.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Text that does not parse, or that has a list at the top, gives an empty object and no error. A
// typing mistake in a row therefore looks like a record without fields.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Keeps a top-level list as a list, which object() would turn into an empty object; the "a list
// answer" row of contents_data() depends on that.
QJsonValue value(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Changing a placeholder here means changing the expected strings in files_data() as well, since
// they are compared as whole lines.
QString describe(const DocFile& f)
{
    // A single arg() call with all the texts fills the placeholders in one pass, so a percent sign
    // inside a name or address is not mistaken for a placeholder.
    return u"id=%1 name=%2 ext=%3 preview=%4 v=%5 url=%6 edit=%7 del=%8 manage=%9 acl=%10"_s.arg(
        f.id, f.name, f.ext(), f.canPreview() ? u"y"_s : u"n"_s, QString::number(f.versionNumber), f.url,
        f.canEdit ? u"y"_s : u"n"_s, f.canDelete ? u"y"_s : u"n"_s, f.canManagePermissions ? u"y"_s : u"n"_s,
        f.hasAclFlags ? u"y"_s : u"n"_s);
}

} // namespace

// Qt Test pairs the slots by name: files_data() fills a table, then files() runs once per row.
// smallRecords() has no table and runs once. Renaming one half of a pair breaks the link.
class DocRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void files_data();
    void files();
    void contents_data();
    void contents();
    void versionTimes_data();
    void versionTimes();
    void smallRecords();
    void statusLabels_data();
    void statusLabels();
    void sharedCompanies_data();
    void sharedCompanies();
};

void DocRecordsTest::files_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    // The reading of a record in which nothing usable was found. Rows that expect it show that
    // their input leaves the defaults in place.
    const QString none = u"id= name= ext= preview=n v=0 url= edit=n del=n manage=n acl=n"_s;
    QTest::newRow("empty object") << "{}"_ba << none;
    // A key that is present but blank is passed over like a missing one. The name and address rows
    // below follow the same rule.
    QTest::newRow("empty id falls back to fileId")
        << R"({"id":"","fileId":"f9"})"_ba
        << u"id=f9 name= ext= preview=n v=0 url= edit=n del=n manage=n acl=n"_s;
    QTest::newRow("numeric id") << R"({"id":42})"_ba
                                << u"id=42 name= ext= preview=n v=0 url= edit=n del=n manage=n acl=n"_s;
    QTest::newRow("blank display name takes name")
        << R"({"displayName":"","name":"Budget","title":"T"})"_ba
        << u"id= name=Budget ext= preview=n v=0 url= edit=n del=n manage=n acl=n"_s;
    QTest::newRow("original file name last")
        << R"({"displayName":null,"originalFileName":"scan.pdf"})"_ba
        << u"id= name=scan.pdf ext= preview=n v=0 url= edit=n del=n manage=n acl=n"_s;
    // Numbers are not parsed out of text, so "3" gives 0. The 3.9 of the next row is a JSON number
    // and just loses its fraction, giving 3.
    QTest::newRow("version as text gives 0") << R"({"versionNumber":"3"})"_ba << none;
    QTest::newRow("fractional version is cut")
        << R"({"versionNumber":3.9})"_ba
        << u"id= name= ext= preview=n v=3 url= edit=n del=n manage=n acl=n"_s;
    // The dot is dropped and the letters are made small, so .DOCX is reported as docx and counts
    // as previewable.
    QTest::newRow("dotted capital extension")
        << R"({"extension":".DOCX"})"_ba
        << u"id= name= ext=docx preview=y v=0 url= edit=n del=n manage=n acl=n"_s;
    QTest::newRow("zip cannot be previewed")
        << R"({"extension":"zip"})"_ba
        << u"id= name= ext=zip preview=n v=0 url= edit=n del=n manage=n acl=n"_s;
    QTest::newRow("download address second")
        << R"({"fileUrl":"","downloadUrl":"/f/1"})"_ba
        << u"id= name= ext= preview=n v=0 url=/f/1 edit=n del=n manage=n acl=n"_s;
    // acl=y says that permission flags were sent, not that they grant something: the key canEdit
    // is there, so acl turns y while edit stays n.
    QTest::newRow("null canEdit still counts as flags")
        << R"({"canEdit":null})"_ba << u"id= name= ext= preview=n v=0 url= edit=n del=n manage=n acl=y"_s;
    QTest::newRow("canDelete alone is no flags")
        << R"({"canDelete":true})"_ba << u"id= name= ext= preview=n v=0 url= edit=n del=y manage=n acl=n"_s;
    // The text "true" and the number 1 do not grant a right, yet their keys still count as sent
    // flags.
    QTest::newRow("flags only from JSON true")
        << R"({"canEdit":"true","canManagePermissions":1})"_ba
        << u"id= name= ext= preview=n v=0 url= edit=n del=n manage=n acl=y"_s;
    QTest::newRow("manage flag") << R"({"canManagePermissions":true})"_ba
                                 << u"id= name= ext= preview=n v=0 url= edit=n del=n manage=y acl=y"_s;
}

void DocRecordsTest::files()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(describe(DocFile::fromJson(object(json))), expected);
}

void DocRecordsTest::contents_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("folders");
    QTest::addColumn<QString>("files");
    QTest::newRow("top level") << R"({"folders":[{"id":"a"}],"files":[{"id":"f"}]})"_ba << u"a"_s << u"f"_s;
    // Entries that are not objects are skipped and the rest keep their order.
    QTest::newRow("files mix objects, texts and nulls")
        << R"({"files":[{"id":"f1"},"x",null,{"id":"f2"}]})"_ba << u""_s << u"f1,f2"_s;
    QTest::newRow("under data") << R"({"data":{"folders":[{"id":"d"}]}})"_ba << u"d"_s << u""_s;
    // A list under data cannot hold the two keys, so the search moves on to snapshot.
    QTest::newRow("under snapshot after a list data")
        << R"({"data":[{"id":"x"}],"snapshot":{"files":[{"id":"s"}]}})"_ba << u""_s << u"s"_s;
    QTest::newRow("list under data only") << R"({"data":[{"id":"x"}]})"_ba << u""_s << u""_s;
    // One real list at the top settles where to read, even beside a null. The files under data are
    // then ignored: t is found and inner is not.
    QTest::newRow("null folders, listed files read at the top")
        << R"({"folders":null,"files":[{"id":"t"}],"data":{"files":[{"id":"inner"}]}})"_ba << u""_s << u"t"_s;
    QTest::newRow("folders not a list") << R"({"folders":{"id":"a"},"files":[]})"_ba << u""_s << u""_s;
    QTest::newRow("a list answer") << R"([{"id":"a"}])"_ba << u""_s << u""_s;
}

void DocRecordsTest::contents()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, folders);
    QFETCH(QString, files);
    const DocContents c = DocContents::from(value(json));
    QStringList folderIds, fileIds;
    for (const DocFolder& f : c.folders)
        folderIds.append(f.id);
    for (const DocFile& f : c.files)
        fileIds.append(f.id);
    // The ids are joined in reading order, so a changed order fails as well as a missing entry.
    QCOMPARE(folderIds.join(u','), folders);
    QCOMPARE(fileIds.join(u','), files);
}

void DocRecordsTest::versionTimes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime utc(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::utc());
    QTest::newRow("creationDate when uploadedOn is null")
        << R"({"uploadedOn":null,"creationDate":"2024-03-05T14:30:00Z"})"_ba << utc;
    QTest::newRow("creationDate when uploadedOn is absent")
        << R"({"creationDate":"2024-03-05T14:30:00Z"})"_ba << utc;
    // Unlike a blank id or name, a blank uploadedOn does not give way to the next key; a null or
    // absent one does.
    QTest::newRow("empty uploadedOn is no time")
        << R"({"uploadedOn":"","creationDate":"2024-03-05T14:30:00Z"})"_ba << QDateTime();
    QTest::newRow("unparsable is no time") << R"({"uploadedOn":"yesterday"})"_ba << QDateTime();
    QTest::newRow("uploadedOn wins")
        << R"({"uploadedOn":"2024-03-05T14:30:00Z","creationDate":"2020-01-01"})"_ba << utc;
}

void DocRecordsTest::versionTimes()
{
    QFETCH(QByteArray, json);
    QFETCH(QDateTime, expected);
    const DocVersion v = DocVersion::fromJson(object(json));
    // Validity comes first because rows that expect no time carry an invalid QDateTime, for which
    // the comparisons below would mean nothing.
    QCOMPARE(v.uploadedOn.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(v.uploadedOn, expected);
        // Read in local time: its wall-clock reading is the local one.
        QCOMPARE(v.uploadedOn.time(), expected.toLocalTime().time());
    }
}

void DocRecordsTest::smallRecords()
{
    // The numeric id 7 must arrive as text, and the blank uploaderEmail must give way to
    // createdBy.
    const DocVersion v = DocVersion::fromJson(object(
        R"({"id":7,"versionNumber":2,"isCurrent":true,"uploaderEmail":"","createdBy":"amira@x","versionNotes":"n"})"));
    QCOMPARE(v.id, u"7"_s);
    QCOMPARE(v.versionNumber, 2);
    QVERIFY(v.isCurrent);
    QCOMPARE(v.uploader, u"amira@x"_s);
    QCOMPARE(v.versionNotes, u"n"_s);

    // A blank level reads as View, while a given level keeps its own spelling, so edit stays in
    // small letters.
    QCOMPARE(DocAcl::fromJson(object(R"({"id":"g","principalId":"u","permissionLevel":""})")).permissionLevel,
             u"View"_s);
    QCOMPARE(DocAcl::fromJson(object(R"({"permissionLevel":"edit"})")).permissionLevel, u"edit"_s);

    // With a blank full name the label falls back to the e-mail address.
    const ActiveUser noName = ActiveUser::fromJson(object(R"({"userId":"u2","fullName":"","email":"e@x"})"));
    QCOMPARE(noName.id, u"u2"_s);
    QCOMPARE(noName.label(), u"e@x"_s);
    const ActiveUser named = ActiveUser::fromJson(object(R"({"id":"u1","displayName":"Amira Haddad"})"));
    QCOMPARE(named.label(), u"Amira Haddad"_s);

    const DocAudit a = DocAudit::fromJson(object(
        R"({"actionName":"Upload","actionDateTime":"2024-03-05T14:30:00Z","performedByEmail":"p@x"})"));
    QCOMPARE(a.actionName, u"Upload"_s);
    QCOMPARE(a.actionDateTime, QDateTime(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::utc()));
    // A missing name stays empty; the e-mail address is not copied into it.
    QCOMPARE(a.performedByName, QString());
    QCOMPARE(a.performedByEmail, u"p@x"_s);
}

void DocRecordsTest::statusLabels_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("empty") << QString() << u"Draft"_s;
    QTest::newRow("capital draft") << u"DRAFT"_s << u"Draft"_s;
    QTest::newRow("obsoleted") << u"Obsoleted"_s << u"Obsolete"_s;
    // Blanks and letter case do not affect the match; the "reviewed" row below shows the form
    // without blanks.
    QTest::newRow("spaces and lower case") << u"approved by review room"_s << u"Approved (review room)"_s;
    QTest::newRow("capitals and spaces") << u"Signed By Review Room"_s << u"Signed (review room)"_s;
    QTest::newRow("reviewed") << u"ReviewedInReviewRoom"_s << u"Reviewed (review room)"_s;
    QTest::newRow("archived") << u"archived"_s << u"Archived"_s;
    QTest::newRow("unknown comes back unchanged") << u"Pending Review"_s << u"Pending Review"_s;
}

void DocRecordsTest::statusLabels()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QCOMPARE(docStatusLabel(status), label);
}

void DocRecordsTest::sharedCompanies_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("shared");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("all zero") << u"00000000-0000-0000-0000-000000000000"_s << true;
    QTest::newRow("one digit differs") << u"00000000-0000-0000-0000-000000000001"_s << false;
    // Ids are not trimmed before the comparison.
    QTest::newRow("leading blank") << u" 00000000-0000-0000-0000-000000000000"_s << false;
    QTest::newRow("a company") << u"5f1c2a9e-0000-4000-8000-000000000001"_s << false;
}

void DocRecordsTest::sharedCompanies()
{
    QFETCH(QString, id);
    QFETCH(bool, shared);
    QCOMPARE(companyIsShared(id), shared);
}

// Starts the tests without a GUI application. The .moc file has to be included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(DocRecordsTest)
#include "tst_doc_records.moc"
