/*
 * Answers requests about a meeting's pack from a JSON file that is read on the first request for
 * that meeting and then kept in memory. The constructor registers the routes through one wrapper,
 * which turns the {id} of the path into a Pack and answers 404 when there is none, so a handler is
 * called only with a loaded Pack. Annotation and note handlers change the lists held beside the
 * parsed file, and the disk is not written. Snapshot and bootstrap are passed to DemoLive while it
 * holds the meeting. The navigation map and the review PDF both start from _current, so they count
 * the same pages.
 */
#include "demo_pack.h"

#include "demo_live.h"
#include "demo_meetings.h"
#include "org_server/test_org_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

TestResponse notFound(const QString& message = u"Not found."_s)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, 404);
}

// A missing or non-array value gives an empty list. An element that is not an object becomes an
// empty object instead of being skipped, so the list keeps the length of the array.
QList<QJsonObject> objectsOf(const QJsonValue& list)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray())
        out.append(v.toObject());
    return out;
}

// The seeded drawing data travels as JSON text, as the server stores it.
QJsonObject withDataText(QJsonObject annotation)
{
    // take() removes the object form, so an annotation is not sent with both forms of the same
    // data. When the value is absent or not an object, no text is inserted, and an
    // "annotationDataJson" that the seed already has stays as it is.
    const QJsonValue data = annotation.take(u"annotationData"_s);
    if (data.isObject())
        annotation.insert(u"annotationDataJson"_s,
                          QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact)));
    return annotation;
}

// Returns the position of the first match or -1, which callers must test before indexing. The key
// differs by list: "annotationId" for annotations, "noteId" for notes.
qsizetype indexOfId(const QList<QJsonObject>& list, const QString& key, const QString& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].value(key).toString() == id)
            return i;
    }
    return -1;
}

QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The fields a client may set on an annotation or note; the rest stays the server's.
QJsonObject merged(QJsonObject stored, const QJsonObject& body)
{
    // A key that is not listed here is dropped without an error, so a body cannot replace an id,
    // an author or a time. Create calls start from an empty object and pass the same filter. A key
    // that is absent keeps its stored value, while a key sent as null is stored as null, because
    // contains() is true for it.
    static const QStringList editable{u"documentArchiveId"_s,
                                      u"pageNo"_s,
                                      u"annotationType"_s,
                                      u"annotationDataJson"_s,
                                      u"isShared"_s,
                                      u"visibility"_s,
                                      u"x"_s,
                                      u"y"_s,
                                      u"width"_s,
                                      u"height"_s,
                                      u"noteText"_s};
    for (const QString& key : editable) {
        if (body.contains(key))
            stored.insert(key, body.value(key));
    }
    return stored;
}

// Nobody presents a document outside a live meeting: the pack is found among the meeting's documents.
QJsonObject snapshotOf(const QJsonObject& file)
{
    return {
        {u"syncState"_s, QJsonObject{{u"activeDocumentId"_s, u"00000000-0000-0000-0000-000000000000"_s}}},
        {u"meetingAssets"_s, QJsonObject{{u"documents"_s, file.value(u"documents"_s)}}},
    };
}

} // namespace

// The user list and the server are held by reference and the routes capture this object, so the
// users and the server must outlive it, and it must live as long as requests can arrive. `running`
// may be null; its uses below test for that.
DemoPack::DemoPack(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server, DemoLive* running)
    : _data(data)
    , _users(users)
    , _server(server)
    , _live(running)
{
    const QString live = u"/api/live-workspace/{id}"_s;
    _route("GET", live + u"/snapshot"_s, &DemoPack::_snapshot);
    _route("POST", live + u"/bootstrap"_s, &DemoPack::_bootstrap);
    _route("GET", live + u"/agenda-navigation-map"_s, &DemoPack::_navigation);
    _route("GET", live + u"/annotations"_s, &DemoPack::_listAnnotations);
    _route("POST", live + u"/annotations"_s, &DemoPack::_createAnnotation);
    _route("PUT", live + u"/annotations/{item}"_s, &DemoPack::_updateAnnotation);
    _route("DELETE", live + u"/annotations/{item}"_s, &DemoPack::_deleteAnnotation);
    _route("GET", live + u"/my-notes"_s, &DemoPack::_listNotes);
    _route("POST", live + u"/my-notes"_s, &DemoPack::_createNote);
    _route("PUT", live + u"/my-notes/{item}"_s, &DemoPack::_updateNote);
    _route("DELETE", live + u"/my-notes/{item}"_s, &DemoPack::_deleteNote);
    _route("GET", u"/api/meetings/{id}/pack/review-pdf"_s, &DemoPack::_reviewPdf);
    _route("GET", u"/MeetingManagement/{id}/preview-final-pack-pdf"_s, &DemoPack::_finalPdf);
}

void DemoPack::_route(const QByteArray& method, const QString& pattern,
                      TestResponse (DemoPack::*handler)(const RecordedRequest&, Pack&))
{
    _server.route(
        method, pattern,
        [this, handler](const RecordedRequest& r) {
            // The pack is looked up on each request and not captured, because an insert into
            // _packs may move the entries and leave an older pointer dangling.
            Pack* pack = _pack(r.params.value(u"id"_s));
            return pack ? (this->*handler)(r, *pack) : notFound();
        },
        TestOrgServer::Auth::Bearer);
}

DemoPack::Pack* DemoPack::_pack(const QString& meetingId)
{
    // Ids name data files: plain names only.
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    // The id is tested before a path is built from it. An id with a dot or a slash, such as
    // "a/../b", fails the pattern and so does an empty one; the caller then answers 404.
    if (!plain.match(meetingId).hasMatch())
        return nullptr;
    auto found = _packs.find(meetingId);
    // A loaded pack is returned with the changes made during the run. The file is not read again,
    // so an edit to it on disk shows only after a restart.
    if (found != _packs.end())
        return &found.value();
    QFile file(_data.filePath(u"packs/"_s + meetingId + u".json"_s));
    // A failed open is not remembered: a pack file added while the server runs is found by the
    // next request.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    Pack pack;
    pack.file = QJsonDocument::fromJson(file.readAll()).object();
    // The working lists are copies. The "annotations" and "notes" inside pack.file keep their
    // seeded state, so handlers must read pack.annotations and pack.notes instead.
    for (const QJsonObject& a : objectsOf(pack.file.value(u"annotations"_s)))
        pack.annotations.append(withDataText(a));
    pack.notes = objectsOf(pack.file.value(u"notes"_s));
    return &_packs.insert(meetingId, pack).value();
}

// Returns null when no user has the token. Callers handle that themselves: lists then leave out
// private items, and new items get an empty author.
const DemoUser* DemoPack::_caller(const RecordedRequest& request) const
{
    const QString token = request.bearerToken();
    for (const DemoUser& user : _users) {
        if (user.token == token)
            return &user;
    }
    return nullptr;
}

TestResponse DemoPack::_snapshot(const RecordedRequest& r, Pack& pack)
{
    // The route wrapper has already found a pack by now, so a running meeting also needs its pack
    // file; without one the answer is 404 before DemoLive is asked.
    if (_live && _live->holds(r.params.value(u"id"_s)))
        return _live->snapshot(r);
    return TestResponse::json(snapshotOf(pack.file));
}

TestResponse DemoPack::_bootstrap(const RecordedRequest& r, Pack& pack)
{
    if (_live && _live->holds(r.params.value(u"id"_s)))
        return _live->bootstrap(r);
    return TestResponse::json(QJsonObject{{u"selectedDocumentId"_s, pack.file.value(u"documentId"_s)},
                                          {u"snapshot"_s, snapshotOf(pack.file)}});
}

QJsonObject DemoPack::_current(const RecordedRequest& r, const Pack& pack) const
{
    const QString meetingId = r.params.value(u"id"_s);
    const QList<QJsonObject> added = _live ? _live->addedFiles(meetingId) : QList<QJsonObject>();
    if (added.isEmpty())
        return pack.file;
    // This is a copy, so pack.file keeps its seeded page count. Writing the result back would add
    // the same files again on the next call.
    QJsonObject file = pack.file;
    QJsonArray navigation = file.value(u"navigation"_s).toArray();
    int count = file.value(u"pageCount"_s).toInt();
    for (const QJsonObject& a : added) {
        // The default of -1 makes a file without an index fall out at the check below; a default
        // of 0 would list it under the first agenda item.
        const int index = a.value(u"agendaItemIndex"_s).toInt(-1);
        if (index < 0 || index >= navigation.size())
            continue;
        QJsonObject item = navigation.at(index).toObject();
        QJsonArray files = item.value(u"attachments"_s).toArray();
        // Each listed file takes one new page after the current last one. With a pageCount of 12,
        // two files get start pages 13 and 14 and the count becomes 14. A file skipped above uses
        // no page number.
        files.append(QJsonObject{{u"fileName"_s, a.value(u"fileName"_s)},
                                 {u"startPageNumber"_s, ++count},
                                 {u"isVoteEntry"_s, false}});
        // QJsonArray and QJsonObject hand out copies, so the files go back into the item and the
        // item back into the array, or the addition would be lost.
        item.insert(u"attachments"_s, files);
        navigation.replace(index, item);
    }
    file.insert(u"navigation"_s, navigation);
    file.insert(u"pageCount"_s, count);
    return file;
}

TestResponse DemoPack::_navigation(const RecordedRequest& r, Pack& pack)
{
    return TestResponse::json(QJsonObject{{u"navigation"_s, _current(r, pack).value(u"navigation"_s)}});
}

TestResponse DemoPack::_reviewPdf(const RecordedRequest& r, Pack& stored)
{
    const QJsonObject current = _current(r, stored);
    // Each page is headed by the agenda item or attached file that it belongs to.
    const int count = current.value(u"pageCount"_s).toInt();
    QList<DemoPdfPage> pages(count);
    const QString title = current.value(u"title"_s).toString();
    for (const QJsonValue& item : current.value(u"navigation"_s).toArray()) {
        QList<std::pair<int, QString>> starts{
            {item[u"agendaStartPageNumber"_s].toInt(), item[u"agendaTitle"_s].toString()}};
        for (const QJsonValue& a : item[u"attachments"_s].toArray())
            starts.append({a[u"startPageNumber"_s].toInt(), a[u"fileName"_s].toString()});
        for (const auto& [start, heading] : starts) {
            // A start fills its heading through to the last page, and a later entry overwrites an
            // earlier one. With 5 pages, item A at 1, its file F at 3 and item B at 4, the
            // headings become A A F F F and then A A F B B. A missing start reads as 0 and fills
            // nothing.
            for (int p = start; p >= 1 && p <= count; ++p)
                pages[p - 1].heading = heading;
        }
    }
    for (int p = 0; p < count; ++p) {
        pages[p].subheading = title;
        pages[p].footer = u"Agenda review pack  -  page %1 of %2"_s.arg(p + 1).arg(count);
    }
    // Lines of the pack's first pages, some of them links: contents, the portal, mail and the vote.
    QList<QStringList> bodies(count);
    QList<DemoPdfLink> links;
    for (const QJsonValue& line : current.value(u"pageLines"_s).toArray()) {
        // Pages are numbered from 1 in the file and from 0 here. A line without a page gives -1
        // and is skipped.
        const int page = line[u"page"_s].toInt() - 1;
        if (page < 0 || page >= count)
            continue;
        const QString url = line[u"url"_s].toString();
        const int target = line[u"targetPage"_s].toInt();
        // The link is added before the text, because the current size of the body is the index
        // that this line is about to take: 0 for the first line of a page. Swapping the two steps
        // would put the link one line too low.
        if (!url.isEmpty() || target > 0)
            links.append({page, demoBodyLineRect(int(bodies[page].size())), url, target});
        bodies[page].append(line[u"text"_s].toString());
    }
    return TestResponse::bytes(demoPdf(pages, bodies, links), "application/pdf");
}

// Uses the stored file and not _current, so files added during the run are not counted here. A
// missing "finalPack" reads as false and gives the 404.
TestResponse DemoPack::_finalPdf(const RecordedRequest&, Pack& pack)
{
    if (!pack.file.value(u"finalPack"_s).toBool())
        return notFound(u"The final pack has not been issued yet."_s);
    const int count = pack.file.value(u"pageCount"_s).toInt();
    return TestResponse::bytes(demoPackPdf(pack.file.value(u"title"_s).toString(), u"final"_s, count),
                               "application/pdf");
}

TestResponse DemoPack::_listAnnotations(const RecordedRequest& r, Pack& pack)
{
    const DemoUser* me = _caller(r);
    const QString document = r.queryValue(u"documentArchiveId"_s);
    QJsonArray out;
    for (const QJsonObject& a : std::as_const(pack.annotations)) {
        // For an unknown caller `mine` stays false, so only shared annotations are listed.
        const bool mine = me && a.value(u"createdByEmail"_s).toString() == me->email;
        if (!a.value(u"isShared"_s).toBool() && !mine)
            continue;
        if (!document.isEmpty() && a.value(u"documentArchiveId"_s).toString() != document)
            continue;
        out.append(a);
    }
    return TestResponse::json(out);
}

TestResponse DemoPack::_createAnnotation(const RecordedRequest& r, Pack& pack)
{
    const DemoUser* me = _caller(r);
    // The filter runs first and the server's fields are inserted after it, so an id or author in
    // the body has no effect. _nextId is shared with the notes and by all packs: after
    // "ann-demo-1" the next note is "note-demo-2".
    QJsonObject a = merged({}, r.json().toObject());
    a.insert(u"annotationId"_s, u"ann-demo-%1"_s.arg(_nextId++));
    a.insert(u"createdByName"_s, me ? me->fullName : QString());
    a.insert(u"createdByEmail"_s, me ? me->email : QString());
    a.insert(u"annotatedOn"_s, nowIso());
    pack.annotations.append(a);
    return TestResponse::json(a, 201);
}

TestResponse DemoPack::_updateAnnotation(const RecordedRequest& r, Pack& pack)
{
    const qsizetype at = indexOfId(pack.annotations, u"annotationId"_s, r.params.value(u"item"_s));
    if (at < 0)
        return notFound(u"This annotation no longer exists."_s);
    // The body may hold just the changed fields. The id, author and creation time stay, and the
    // reply carries the whole stored annotation.
    pack.annotations[at] = merged(pack.annotations[at], r.json().toObject());
    return TestResponse::json(pack.annotations[at]);
}

TestResponse DemoPack::_deleteAnnotation(const RecordedRequest& r, Pack& pack)
{
    const qsizetype at = indexOfId(pack.annotations, u"annotationId"_s, r.params.value(u"item"_s));
    if (at < 0)
        return notFound(u"This annotation no longer exists."_s);
    pack.annotations.removeAt(at);
    return TestResponse::empty(204);
}

TestResponse DemoPack::_listNotes(const RecordedRequest& r, Pack& pack)
{
    const DemoUser* me = _caller(r);
    const QString document = r.queryValue(u"documentArchiveId"_s);
    // Trimming makes a search of only spaces count as no search, so it filters nothing out.
    const QString search = r.queryValue(u"search"_s).trimmed();
    QJsonArray out;
    for (const QJsonObject& n : std::as_const(pack.notes)) {
        // Notes have no shared state: an unknown caller gets an empty list, not an error.
        if (!me || n.value(u"ownerEmail"_s).toString() != me->email)
            continue;
        if (!document.isEmpty() && n.value(u"documentArchiveId"_s).toString() != document)
            continue;
        if (!search.isEmpty() && !n.value(u"noteText"_s).toString().contains(search, Qt::CaseInsensitive))
            continue;
        out.append(n);
    }
    // Notes are wrapped in an object under "items", while annotations are sent as a bare array; a
    // client has to read the two differently.
    return TestResponse::json(QJsonObject{{u"items"_s, out}});
}

TestResponse DemoPack::_createNote(const RecordedRequest& r, Pack& pack)
{
    const DemoUser* me = _caller(r);
    QJsonObject n = merged({}, r.json().toObject());
    n.insert(u"noteId"_s, u"note-demo-%1"_s.arg(_nextId++));
    n.insert(u"ownerEmail"_s, me ? me->email : QString());
    n.insert(u"createdByName"_s, me ? me->fullName : QString());
    n.insert(u"annotatedOn"_s, nowIso());
    pack.notes.append(n);
    return TestResponse::json(n, 201);
}

TestResponse DemoPack::_updateNote(const RecordedRequest& r, Pack& pack)
{
    const qsizetype at = indexOfId(pack.notes, u"noteId"_s, r.params.value(u"item"_s));
    if (at < 0)
        return notFound(u"This note no longer exists."_s);
    // "ownerEmail" is not an editable field, so an edit cannot move a note into another member's
    // list.
    pack.notes[at] = merged(pack.notes[at], r.json().toObject());
    return TestResponse::json(pack.notes[at]);
}

TestResponse DemoPack::_deleteNote(const RecordedRequest& r, Pack& pack)
{
    const qsizetype at = indexOfId(pack.notes, u"noteId"_s, r.params.value(u"item"_s));
    if (at < 0)
        return notFound(u"This note no longer exists."_s);
    pack.notes.removeAt(at);
    return TestResponse::empty(204);
}

} // namespace quorvel
