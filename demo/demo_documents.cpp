/*
 * Serves a document library under /DocumentCenter/ from JSON objects held in memory. The
 * constructor loads documents/library.json and registers the routes; each handler finds its
 * objects by id, reads or edits them in place and answers with JSON, bytes or a stream. Changes
 * are not written back, so a new object starts from the library file again. A file's object
 * carries its own versions, grants and audit trail, while those of folders sit in maps keyed by
 * folder id. Content is made on request from a file's `kind`, unless a version holds uploaded
 * bytes. Pointers from the lookups go into the lists and last until a list is changed.
 */
#include "demo_documents.h"

#include "demo_meetings.h"
#include "org_server/test_org_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kZeroGuid = u"00000000-0000-0000-0000-000000000000"_s;
// The member the demo signs in as does every change.
const QString kActorName = u"Amira Haddad"_s;
const QString kActorEmail = u"amira.haddad@northwind.example"_s;

// A missing value or one that is not an array gives an empty list. An element that is not an
// object still takes a place, as an empty object.
QList<QJsonObject> objectsOf(const QJsonValue& list)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray())
        out.append(v.toObject());
    return out;
}

TestResponse ok()
{
    return TestResponse::json(QJsonObject{{u"status"_s, true}});
}

// Status 404 for an unknown id. Handlers return it before changing anything.
TestResponse notFound(const QString& what)
{
    return TestResponse::json(QJsonObject{{u"message"_s, what}}, 404);
}

// A refusal the library reports inside a successful answer, as the organisation's server does.
TestResponse refused(const QString& message)
{
    return TestResponse::json(QJsonObject{{u"status"_s, false}, {u"errorMessage"_s, message}});
}

// Status 400 for input the request itself got wrong, such as an empty name; a rule of the library
// goes through refused() instead.
TestResponse badRequest(const QString& message)
{
    return TestResponse::json(QJsonObject{{u"message"_s, message}}, 400);
}

// A one-page PDF of about `size` bytes, written straight to disk: the bulk is an attached file of scans
// (an embedded file the viewer lists but does not draw), so the document opens as fast as a small one.
bool writeLargePdf(const QString& path, qint64 size, const QByteArray& title)
{
    // QSaveFile writes to a temporary file and puts it at `path` on commit(), so an early return
    // leaves nothing there.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Entry n - 1 is the byte position of object n. The cross-reference table is built from this
    // order, so the objects must be written in the order of their numbers, 1 to 7.
    QList<qint64> offsets;
    const auto object = [&](const QByteArray& text) {
        offsets.append(out.pos());
        out.write(text);
    };
    // The second line holds bytes above 127, which tell tools that copy the file to treat it as
    // binary.
    out.write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    object(
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(scans.bin) 6 0 R] >> "
        ">> >>\nendobj\n");
    object("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    object("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >>\nendobj\n");
    // The title goes between the parentheses as it is, so it must hold no backslash and no
    // unbalanced parenthesis.
    const QByteArray content = "BT /F1 20 Tf 60 770 Td (" + title +
                               ") Tj /F1 12 Tf 0 -32 Td (The scanned minutes are attached to this "
                               "document.) Tj ET";
    // /Length counts the content alone, without the line breaks around it; changing the text needs
    // no other edit.
    object("4 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
           "\nendstream\nendobj\n");
    object("5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n");
    object("6 0 obj\n<< /Type /Filespec /F (scans.bin) /EF << /F 7 0 R >> >>\nendobj\n");
    // The 400 bytes leave room for object 7's header, the table and the trailer, so the file ends
    // close to `size`. A `size` smaller than what is already written gives an empty payload and
    // not a negative one.
    const qint64 payload = std::max<qint64>(0, size - out.pos() - 400);
    // Opened through object() so that its position is recorded; the loop below must then write
    // exactly `payload` bytes to match /Length.
    object("7 0 obj\n<< /Type /EmbeddedFile /Length " + QByteArray::number(payload) + " >>\nstream\n");
    // Scan-like noise: bytes that do not compress, as scanned pages do not.
    quint32 state = 0x9E3779B9u;
    // One buffer is refilled for each round, so memory use stays at 1 MiB however large the file
    // is.
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    for (qint64 written = 0; written < payload;) {
        // The last round may be shorter: a payload of 2.5 MiB is written as 1, 1 and 0.5 MiB.
        const qint64 n = std::min<qint64>(chunk.size(), payload - written);
        for (qint64 i = 0; i < n; ++i) {
            // A xorshift step. Its state must not be 0, as it would stay 0; the fixed start gives
            // the same bytes on each run, and keeping the state between rounds makes the chunks
            // differ.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            chunk[i] = char(state);
        }
        if (out.write(chunk.constData(), n) != n)
            return false;
        written += n;
    }
    out.write("\nendstream\nendobj\n");
    // Taken before the table is written, because startxref must give the position where the table
    // begins.
    const qint64 xref = out.pos();
    // Entry 0 heads the list of free objects, so the count is one more than the objects: 8 for 7.
    // The format wants entries of exactly 20 bytes, hence the ten padded digits and the space
    // before each line break.
    QByteArray table = "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 at : offsets)
        table += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    out.write(table);
    // A write that failed earlier makes commit() return false, so the writes above that are not
    // checked one by one are covered here.
    return out.commit();
}

// An item without a company, or with kZeroGuid, is listed for whichever company asks.
bool isShared(const QString& companyId)
{
    return companyId.isEmpty() || companyId == kZeroGuid;
}

// The result steers _bytesOf and _preview for uploaded files. `ext` must be in lower case and
// without a dot, as _upload passes it. An unknown or empty extension gives "other", which has no
// preview; "zip" and "large" do not come from here but from the library's data.
QString kindOf(const QString& ext)
{
    static const QStringList office{u"doc"_s, u"docx"_s, u"xls"_s, u"xlsx"_s, u"ppt"_s, u"pptx"_s};
    static const QStringList images{u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s};
    if (ext == "pdf"_L1)
        return u"pdf"_s;
    if (office.contains(ext))
        return u"office"_s;
    if (ext == "txt"_L1 || ext == "csv"_L1)
        return u"text"_s;
    if (images.contains(ext))
        return u"image"_s;
    return u"other"_s;
}

// Converted to a fixed offset so that the ISO text ends in one, such as +02:00; Qt writes plain
// local time without it.
QString nowText()
{
    return QDateTime::currentDateTime()
        .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
        .toString(Qt::ISODate);
}

// Kilobytes are rounded up and megabytes get one decimal: 1023 gives "1023 B", 1025 gives "2 KB"
// and 1572864 gives "1.5 MB".
QString sizeLabel(qsizetype bytes)
{
    if (bytes < 1024)
        return u"%1 B"_s.arg(bytes);
    if (bytes < 1024 * 1024)
        return u"%1 KB"_s.arg((bytes + 1023) / 1024);
    return u"%1 MB"_s.arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

} // namespace

// Both readers are kept, and `readRaw` is called on later requests for images, so whatever it
// captures must live as long as this object. An unreadable library leaves the lists empty and the
// routes still answer.
DemoDocuments::DemoDocuments(TestOrgServer& server, FileReader read, FileReader readRaw)
    : _server(server)
    , _read(std::move(read))
    , _readRaw(std::move(readRaw))
{
    const QJsonObject library = QJsonDocument::fromJson(_read(u"documents/library.json"_s)).object();
    _folders = objectsOf(library.value(u"folders"_s));
    _files = objectsOf(library.value(u"files"_s));
    const QJsonObject grants = library.value(u"folderGrants"_s).toObject();
    for (auto it = grants.begin(); it != grants.end(); ++it)
        _folderGrants.insert(it.key(), it.value().toArray());
    // Bearer tokens whose listings show the edit flags turned off; _contents compares the
    // request's token with them.
    for (const QJsonValue& token : library.value(u"viewOnlyTokens"_s).toArray())
        _viewOnlyTokens.append(token.toString());
    const QJsonObject audit = library.value(u"folderAudit"_s).toObject();
    for (auto it = audit.begin(); it != audit.end(); ++it)
        _folderAudit.insert(it.key(), it.value().toArray());

    // A name in braces reaches the handler through `params`, the rest of its input through the
    // query, the JSON body or the multipart parts.
    const QString dc = u"/DocumentCenter/"_s;
    _route("GET", dc + u"Contents"_s, &DemoDocuments::_contents);
    _route("GET", dc + u"Preview/{id}"_s, &DemoDocuments::_preview);
    _route("GET", dc + u"File/{id}"_s, &DemoDocuments::_file);
    _route("GET", dc + u"Versions/{id}"_s, &DemoDocuments::_versions);
    _route("GET", dc + u"Permissions/{kind}/{id}"_s, &DemoDocuments::_permissions);
    _route("GET", dc + u"AuditTrail"_s, &DemoDocuments::_auditTrail);
    _route("POST", dc + u"DeleteFile"_s, &DemoDocuments::_deleteFile);
    _route("POST", dc + u"DeleteFolder"_s, &DemoDocuments::_deleteFolder);
    _route("POST", dc + u"ChangeStatus"_s, &DemoDocuments::_changeStatus);
    _route("POST", dc + u"CopyFile"_s, &DemoDocuments::_copyFile);
    _route("POST", dc + u"MoveFile"_s, &DemoDocuments::_moveFile);
    _route("POST", dc + u"RenameFile"_s, &DemoDocuments::_renameFile);
    _route("POST", dc + u"RenameFolder"_s, &DemoDocuments::_renameFolder);
    _route("POST", dc + u"MoveFolder"_s, &DemoDocuments::_moveFolder);
    _route("POST", dc + u"CreateFolder"_s, &DemoDocuments::_createFolder);
    _route("POST", dc + u"Upload"_s, &DemoDocuments::_upload);
    _route("POST", dc + u"ReplaceVersion"_s, &DemoDocuments::_replaceVersion);
    _route("POST", dc + u"RestoreVersion"_s, &DemoDocuments::_restoreVersion);
    _route("POST", dc + u"Permissions"_s, &DemoDocuments::_grant);
    _route("POST", dc + u"Permissions/Revoke"_s, &DemoDocuments::_revoke);
    // The user directory (/api/users/active) is served with the action items.
}

// Once this has run, a request finds the files on disk and need not wait for them to be written. A
// failure is passed over here, as _largeAnswer tries again when the file is asked for.
void DemoDocuments::prepareLargeFiles()
{
    for (const QJsonObject& f : _files) {
        if (f.value(u"kind"_s).toString() == "large"_L1)
            _largeFile(f);
    }
}

// Returns the path, or an empty string if the folder or the file could not be written. The name
// holds the id and the size, so a changed size makes a new file; a change to the title or to
// writeLargePdf does not, and the old file must be deleted to see it.
QString DemoDocuments::_largeFile(const QJsonObject& f)
{
    // Kept between runs in the server's cache folder: a stopped server leaves it for the next one
    // rather than in a temporary folder nobody clears.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/library"_s;
    // A file that does not give its size gets 80 MB.
    const int megabytes = f.value(u"largeMegabytes"_s).toInt(80);
    const QString path = folder + u"/%1-%2mb.pdf"_s.arg(f.value(u"id"_s).toString()).arg(megabytes);
    // Written whole or not at all (a file is put in place only once complete).
    if (QFile::exists(path))
        return path;
    // Widened before multiplying, because 2048 MB would already overflow a 32-bit int.
    const qint64 size = qint64(megabytes) * 1024 * 1024;
    // The page shows an ASCII title: the PDF's standard font has no dashes of other widths.
    const QByteArray title = "Board archive - scanned minutes 2019-2025";
    return QDir().mkpath(folder) && writeLargePdf(path, size, title) ? path : QString();
}

// Gives nullopt when the caller should go on to _bytesOf: for other kinds, and for a version of a
// large file that has uploaded bytes of its own.
std::optional<TestResponse> DemoDocuments::_largeAnswer(const QJsonObject& f, int versionNumber)
{
    if (f.value(u"kind"_s).toString() != "large"_L1)
        return std::nullopt;
    for (const QJsonValue& v : f.value(u"versions"_s).toArray()) {
        // Number 0 asks for the current version, the same convention as in _fileOfVersion and
        // _bytesOf.
        const bool asked =
            versionNumber == 0 ? v[u"isCurrent"_s].toBool() : v[u"versionNumber"_s].toInt() == versionNumber;
        if (asked && v.toObject().contains(u"data"_s))
            return std::nullopt;
    }
    const QString path = _largeFile(f);
    // Shared with the callback below, so the file stays open for as long as the response may still
    // read from it.
    auto source = std::make_shared<QFile>(path);
    if (path.isEmpty() || !source->open(QIODevice::ReadOnly))
        return TestResponse::empty(500);
    return TestResponse::streamed(
        source->size(),
        [source](qint64 offset, qint64 length) {
            // Each read seeks first, so the pieces may be asked for in any order, as with a range
            // request.
            source->seek(offset);
            return source->read(length);
        },
        "application/pdf");
}

// Binds a member function to a path, with a bearer token required for all of them. The callback
// holds `this`, so the object must be alive while the server answers.
void DemoDocuments::_route(const QByteArray& method, const QString& path, Handler handler)
{
    _server.route(
        method, path, [this, handler](const RecordedRequest& r) { return (this->*handler)(r); },
        TestOrgServer::Auth::Bearer);
}

// Null when no file has the id. The pointer goes straight into _files, so appending or removing a
// file makes it stale.
const QJsonObject* DemoDocuments::file(const QString& id) const
{
    for (const QJsonObject& f : _files) {
        if (f.value(u"id"_s).toString() == id)
            return &f;
    }
    return nullptr;
}

const QJsonObject* DemoDocuments::folder(const QString& id) const
{
    for (const QJsonObject& f : _folders) {
        if (f.value(u"id"_s).toString() == id)
            return &f;
    }
    return nullptr;
}

// Shares the const search and returns an element that can be written. The search does not detach
// the list, so a copy of _files held during a write would change with it.
QJsonObject* DemoDocuments::_findFile(const QString& id)
{
    return const_cast<QJsonObject*>(file(id));
}

QJsonObject* DemoDocuments::_findFolder(const QString& id)
{
    return const_cast<QJsonObject*>(folder(id));
}

// Accepts a file's id or a version's id. A file's id sets the number to 0, meaning the current
// version; a version's id sets that version's number. So "fi-new-3" gives 0, and "fi-new-3-v2"
// gives 2 with the same file. Null when neither matches.
QJsonObject* DemoDocuments::_fileOfVersion(const QString& id, int* versionNumber)
{
    *versionNumber = 0;
    if (QJsonObject* f = _findFile(id))
        return f;
    for (QJsonObject& f : _files) {
        for (const QJsonValue& v : f.value(u"versions"_s).toArray()) {
            if (v[u"id"_s].toString() == id) {
                *versionNumber = v[u"versionNumber"_s].toInt();
                return &f;
            }
        }
    }
    return nullptr;
}

// A kind other than "Folder" is looked up as a file. An unknown id gives an empty list, not an
// error.
QJsonArray DemoDocuments::grantsOf(const QString& kind, const QString& id) const
{
    if (kind == "Folder"_L1)
        return _folderGrants.value(id);
    const QJsonObject* f = file(id);
    return f ? f->value(u"grants"_s).toArray() : QJsonArray();
}

// Climbs from the folder through its parents, so a folder counts as inside itself. With C in B and
// B in A, asking for C and A checks C, B and A and returns true. An empty or unknown parent ends
// the climb, and the limit of 64 ends it if the data holds a loop.
bool DemoDocuments::_isInside(const QString& folderId, const QString& ancestorId) const
{
    QString at = folderId;
    for (int depth = 0; !at.isEmpty() && depth < 64; ++depth) {
        if (at == ancestorId)
            return true;
        const QJsonObject* f = folder(at);
        at = f ? f->value(u"parentId"_s).toString() : QString();
    }
    return false;
}

// Files, folders and grants share one counter, so a number is used once while this object lives:
// "fi-new-1" may be followed by "fo-new-2".
QString DemoDocuments::_newId(const QString& prefix)
{
    return u"%1-new-%2"_s.arg(prefix).arg(++_created);
}

// Puts the entry first, which keeps trails newest first as _auditTrail needs. A new file must be
// in _files before this is called, since an unknown file id is dropped silently; a folder gets its
// trail on the first entry.
void DemoDocuments::_audit(const QString& kind, const QString& id, const QString& action)
{
    const QJsonObject entry{{u"actionName"_s, action},
                            {u"actionDateTime"_s, nowText()},
                            {u"performedByName"_s, kActorName},
                            {u"performedByEmail"_s, kActorEmail}};
    if (kind == "Folder"_L1) {
        _folderAudit[id].prepend(entry);
        return;
    }
    if (QJsonObject* f = _findFile(id)) {
        // toArray() gives a copy, so the changed trail has to be put back into the file.
        QJsonArray trail = f->value(u"audit"_s).toArray();
        trail.prepend(entry);
        f->insert(u"audit"_s, trail);
    }
}

// Builds the row a client sees, which leaves out the versions with their bytes, the grants and the
// audit trail. A key the file lacks is left out too, as inserting an undefined value adds nothing.
QJsonObject DemoDocuments::_listed(const QJsonObject& f, bool viewOnly) const
{
    QJsonObject out;
    for (const char* key : {"id", "displayName", "extension", "status", "sizeLabel", "companyId"})
        out.insert(QLatin1StringView(key), f.value(QLatin1StringView(key)));
    // Stays 0 when no version is marked as current.
    int current = 0;
    for (const QJsonValue& v : f.value(u"versions"_s).toArray()) {
        if (v[u"isCurrent"_s].toBool())
            current = v[u"versionNumber"_s].toInt();
    }
    out.insert(u"versionNumber"_s, current);
    // Files without flags leave every decision to the server.
    const QJsonObject acl = f.value(u"acl"_s).toObject();
    for (auto it = acl.begin(); it != acl.end(); ++it)
        out.insert(it.key(), it.value());
    // Must come after the file's own flags are copied, so that it overrides them and also adds the
    // flags to files that had none.
    if (viewOnly) {
        for (const char* flag : {"canEdit", "canDelete", "canManagePermissions"})
            out.insert(QLatin1StringView(flag), false);
    }
    return out;
}

// `original` separates a download from a preview. An uploaded docx comes back as its own bytes for
// a download, while its preview skips them and ends in the generated PDF. Uploads of other kinds
// give their own bytes either way.
QByteArray DemoDocuments::_bytesOf(const QJsonObject& f, int versionNumber, bool original) const
{
    const QString kind = f.value(u"kind"_s).toString();
    int number = versionNumber;
    for (const QJsonValue& v : f.value(u"versions"_s).toArray()) {
        // Turns 0 into the current version's number during the same pass, so the check below can
        // match this very version.
        if (number == 0 && v[u"isCurrent"_s].toBool())
            number = v[u"versionNumber"_s].toInt();
        // An uploaded version keeps its own bytes.
        if (v[u"versionNumber"_s].toInt() == number && v.toObject().contains(u"data"_s)) {
            const QByteArray data = QByteArray::fromBase64(v[u"data"_s].toString().toLatin1());
            if (original || kind != "office"_L1)
                return data;
        }
    }
    if (kind == "text"_L1)
        return f.value(u"text"_s).toString().toUtf8();
    // Image files name their picture in the library, and it is read anew for each request.
    if (kind == "image"_L1)
        return _readRaw(f.value(u"image"_s).toString());
    if (kind == "zip"_L1 || kind == "other"_L1) {
        // An empty archive: the end-of-directory record alone.
        QByteArray empty("PK\x05\x06", 4);
        empty.append(QByteArray(18, '\0'));
        return empty;
    }
    // Reached by PDF and office files without uploaded bytes to return. The version number is
    // printed on the pages, so two versions can be told apart.
    const QString name = f.value(u"displayName"_s).toString();
    // A missing count gives 2 pages, and zero or a negative one gives 1, so the PDF has at least
    // one page.
    const int pages = std::max(1, f.value(u"pages"_s).toInt(2));
    QList<DemoPdfPage> list;
    for (int i = 1; i <= pages; ++i)
        list.append({name, u"Version %1 · page %2 of %3"_s.arg(number).arg(i).arg(pages),
                     u"Northwind document library"_s});
    return demoPdf(list);
}

// --- reads ---------------------------------------------------------------------------------------------

TestResponse DemoDocuments::_contents(const RecordedRequest& r)
{
    // Without a folderId this is empty and matches the items that have no parent, which are the
    // top level.
    const QString parent = r.queryValue(u"folderId"_s);
    const QString company = QString::fromUtf8(r.header("X-Company-Id"));
    // A request without the company header sees all items. With company A it sees A's items and
    // the shared ones, but not those of B.
    const auto visible = [&](const QJsonObject& item) {
        const QString owner = item.value(u"companyId"_s).toString();
        return company.isEmpty() || isShared(owner) || owner == company;
    };
    QJsonArray folders;
    for (const QJsonObject& f : _folders) {
        if (f.value(u"parentId"_s).toString() != parent || !visible(f))
            continue;
        const QString id = f.value(u"id"_s).toString();
        int children = 0;
        int files = 0;
        // Counts direct children: a folder two levels down adds to its own parent's number, not to
        // this one.
        for (const QJsonObject& c : _folders)
            children += c.value(u"parentId"_s).toString() == id ? 1 : 0;
        for (const QJsonObject& c : _files)
            files += c.value(u"folderId"_s).toString() == id ? 1 : 0;
        folders.append(QJsonObject{{u"id"_s, id},
                                   {u"name"_s, f.value(u"name"_s)},
                                   {u"childFolderCount"_s, children},
                                   {u"fileCount"_s, files},
                                   {u"companyId"_s, f.value(u"companyId"_s)}});
    }
    // Takes what follows the first space, so "Bearer abc" gives "abc". A header without a space
    // gives an empty text, which the next line does not look up.
    const QString bearer = QString::fromUtf8(r.header("Authorization")).section(u' ', 1);
    const bool viewOnly = !bearer.isEmpty() && _viewOnlyTokens.contains(bearer);
    QJsonArray files;
    for (const QJsonObject& f : _files) {
        if (f.value(u"folderId"_s).toString() == parent && visible(f))
            files.append(_listed(f, viewOnly));
    }
    return TestResponse::json(QJsonObject{{u"folders"_s, folders}, {u"files"_s, files}});
}

TestResponse DemoDocuments::_preview(const RecordedRequest& r)
{
    int version = 0;
    const QJsonObject* f = _fileOfVersion(r.params.value(u"id"_s), &version);
    if (!f)
        return notFound(u"File not found."_s);
    const QString kind = f->value(u"kind"_s).toString();
    // Answered before the audit entry is written, so a preview that cannot be shown leaves no
    // trace in the trail.
    if (kind == "zip"_L1 || kind == "other"_L1)
        return TestResponse::empty(415);
    // Uses the file's own id, because the request may have named a version, which _audit would not
    // find.
    _audit(u"File"_s, f->value(u"id"_s).toString(), u"Preview"_s);
    if (std::optional<TestResponse> large = _largeAnswer(*f, version))
        return *large;
    // With `original` false an office file comes as a PDF, which is why the type below falls
    // through to application/pdf for it.
    const QByteArray bytes = _bytesOf(*f, version, false);
    const QByteArray type = kind == "text"_L1    ? "text/plain; charset=utf-8"
                            : kind == "image"_L1 ? "image/png"
                                                 : "application/pdf";
    return TestResponse::bytes(bytes, type);
}

TestResponse DemoDocuments::_file(const RecordedRequest& r)
{
    int version = 0;
    const QJsonObject* f = _fileOfVersion(r.params.value(u"id"_s), &version);
    if (!f)
        return notFound(u"File not found."_s);
    // Unlike a preview, a download is served for all kinds, archives included.
    _audit(u"File"_s, f->value(u"id"_s).toString(), u"DownloadOriginal"_s);
    if (std::optional<TestResponse> large = _largeAnswer(*f, version))
        return *large;
    return TestResponse::bytes(_bytesOf(*f, version, true));
}

TestResponse DemoDocuments::_versions(const RecordedRequest& r)
{
    // Looks for a file's id alone; a version's id gives 404 here, unlike in _preview and _file.
    const QJsonObject* f = file(r.params.value(u"id"_s));
    if (!f)
        return notFound(u"File not found."_s);
    QJsonArray out;
    for (const QJsonValue& v : f->value(u"versions"_s).toArray()) {
        QJsonObject shown = v.toObject();
        // The uploaded content is stored in the version as Base64, so without this the list would
        // carry whole files.
        shown.remove(u"data"_s);
        out.append(shown);
    }
    return TestResponse::json(out);
}

TestResponse DemoDocuments::_permissions(const RecordedRequest& r)
{
    return TestResponse::json(grantsOf(r.params.value(u"kind"_s), r.params.value(u"id"_s)));
}

TestResponse DemoDocuments::_auditTrail(const RecordedRequest& r)
{
    // A fileId goes before a folderId when both are sent. An unknown id of either sort gives an
    // empty trail.
    const QString fileId = r.queryValue(u"fileId"_s);
    QJsonArray trail;
    if (!fileId.isEmpty()) {
        const QJsonObject* f = file(fileId);
        trail = f ? f->value(u"audit"_s).toArray() : QJsonArray();
    } else {
        trail = _folderAudit.value(r.queryValue(u"folderId"_s));
    }
    // A missing, unreadable or zero `take` returns the whole trail. Entries are newest first, so
    // cutting from the end drops the oldest: five entries with a take of 2 leave the latest two.
    const int take = r.queryValue(u"take"_s).toInt();
    while (take > 0 && trail.size() > take)
        trail.removeLast();
    return TestResponse::json(QJsonObject{{u"items"_s, trail}});
}

// --- writes --------------------------------------------------------------------------------------------

TestResponse DemoDocuments::_deleteFile(const RecordedRequest& r)
{
    const QString id = r.json()[u"id"_s].toString();
    const qsizetype before = _files.size();
    // Versions, grants and audit trail go with the object. The size before and after tells whether
    // the id was known.
    _files.removeIf([&](const QJsonObject& f) { return f.value(u"id"_s).toString() == id; });
    return _files.size() == before ? notFound(u"File not found."_s) : ok();
}

TestResponse DemoDocuments::_deleteFolder(const RecordedRequest& r)
{
    const QString id = r.json()[u"id"_s].toString();
    if (!folder(id))
        return notFound(u"Folder not found."_s);
    // Looks at direct children, which is enough: anything deeper lies in a folder that is itself a
    // direct child. Without this check the children would keep a parentId that leads nowhere and
    // drop out of the listings.
    const bool hasChildren =
        std::any_of(_folders.begin(), _folders.end(),
                    [&](const QJsonObject& f) { return f.value(u"parentId"_s).toString() == id; }) ||
        std::any_of(_files.begin(), _files.end(),
                    [&](const QJsonObject& f) { return f.value(u"folderId"_s).toString() == id; });
    if (hasChildren)
        return refused(u"The folder is not empty."_s);
    _folders.removeIf([&](const QJsonObject& f) { return f.value(u"id"_s).toString() == id; });
    return ok();
}

TestResponse DemoDocuments::_changeStatus(const RecordedRequest& r)
{
    const QJsonValue body = r.json();
    QJsonObject* f = _findFile(body[u"id"_s].toString());
    if (!f)
        return notFound(u"File not found."_s);
    const QString status = body[u"status"_s].toString();
    f->insert(u"status"_s, status);
    QJsonArray versions = f->value(u"versions"_s).toArray();
    // The status is held by the file and by its current version, and both must change together
    // because _restoreVersion copies a version's status back to the file. toObject() gives a copy,
    // hence the write back into the array.
    for (qsizetype i = 0; i < versions.size(); ++i) {
        QJsonObject v = versions[i].toObject();
        if (v[u"isCurrent"_s].toBool()) {
            v.insert(u"status"_s, status);
            versions[i] = v;
        }
    }
    f->insert(u"versions"_s, versions);
    _audit(u"File"_s, f->value(u"id"_s).toString(), u"ChangeStatus"_s);
    return ok();
}

TestResponse DemoDocuments::_copyFile(const RecordedRequest& r)
{
    const QJsonValue body = r.json();
    const QJsonObject* source = file(body[u"id"_s].toString());
    const QJsonObject* target = folder(body[u"targetFolderId"_s].toString());
    if (!source || !target)
        return notFound(u"File or folder not found."_s);
    // Copied before the append below, which may move the list's elements and leave `source`
    // pointing at nothing.
    QJsonObject copy = *source;
    const QString id = _newId(u"fi"_s);
    copy.insert(u"id"_s, id);
    copy.insert(u"folderId"_s, target->value(u"id"_s));
    copy.insert(u"companyId"_s, target->value(u"companyId"_s));
    // The copy starts without the source's grants and history; its trail begins with the "Copy"
    // entry, which needs the file to be in the list first.
    copy.insert(u"grants"_s, QJsonArray());
    copy.insert(u"audit"_s, QJsonArray());
    _files.append(copy);
    _audit(u"File"_s, id, u"Copy"_s);
    return ok();
}

TestResponse DemoDocuments::_moveFile(const RecordedRequest& r)
{
    const QJsonValue body = r.json();
    QJsonObject* f = _findFile(body[u"id"_s].toString());
    // An empty target is not found either, so a file cannot be moved to the top level this way.
    const QJsonObject* target = folder(body[u"targetFolderId"_s].toString());
    if (!f || !target)
        return notFound(u"File or folder not found."_s);
    f->insert(u"folderId"_s, target->value(u"id"_s));
    // The file takes over the company of its new folder, which decides who sees it in _contents.
    f->insert(u"companyId"_s, target->value(u"companyId"_s));
    _audit(u"File"_s, f->value(u"id"_s).toString(), u"Move"_s);
    return ok();
}

TestResponse DemoDocuments::_renameFile(const RecordedRequest& r)
{
    const QJsonValue body = r.json();
    QJsonObject* f = _findFile(body[u"id"_s].toString());
    if (!f)
        return notFound(u"File not found."_s);
    // Trimmed first, so a name of spaces alone is refused like an empty one. The extension is
    // stored apart and stays as it was.
    const QString name = body[u"name"_s].toString().trimmed();
    if (name.isEmpty())
        return badRequest(u"A name is required."_s);
    f->insert(u"displayName"_s, name);
    _audit(u"File"_s, f->value(u"id"_s).toString(), u"Rename"_s);
    return ok();
}

TestResponse DemoDocuments::_renameFolder(const RecordedRequest& r)
{
    const QJsonValue body = r.json();
    QJsonObject* f = _findFolder(body[u"id"_s].toString());
    if (!f)
        return notFound(u"Folder not found."_s);
    const QString name = body[u"name"_s].toString().trimmed();
    if (name.isEmpty())
        return badRequest(u"A name is required."_s);
    // Children point to their folder by id, so a new name leaves them in place.
    f->insert(u"name"_s, name);
    _audit(u"Folder"_s, f->value(u"id"_s).toString(), u"Rename"_s);
    return ok();
}

TestResponse DemoDocuments::_moveFolder(const RecordedRequest& r)
{
    const QJsonValue body = r.json();
    const QString id = body[u"id"_s].toString();
    const QString target = body[u"targetFolderId"_s].toString();
    QJsonObject* f = _findFolder(id);
    // An empty target is valid and means the top level; a target that is given must exist.
    if (!f || (!target.isEmpty() && !folder(target)))
        return notFound(u"Folder not found."_s);
    // Covers the folder itself and everything below it. With B inside A, moving A into B would
    // make each the other's ancestor, and neither could be reached from the top level any more.
    if (!target.isEmpty() && _isInside(target, id))
        return badRequest(u"A folder cannot be moved into itself."_s);
    f->insert(u"parentId"_s, target);
    _audit(u"Folder"_s, id, u"Move"_s);
    return ok();
}

TestResponse DemoDocuments::_createFolder(const RecordedRequest& r)
{
    const QJsonValue body = r.json();
    const QString parent = body[u"parentFolderId"_s].toString();
    const QString name = body[u"name"_s].toString().trimmed();
    if (name.isEmpty())
        return badRequest(u"A name is required."_s);
    QString company = body[u"companyId"_s].toString();
    // Inside a folder the parent's company wins over the one in the body. At the top level the
    // body's company is used, and the request header when the body names none.
    if (!parent.isEmpty()) {
        const QJsonObject* p = folder(parent);
        if (!p)
            return notFound(u"Folder not found."_s);
        company = p->value(u"companyId"_s).toString();
    } else if (company.isEmpty()) {
        company = QString::fromUtf8(r.header("X-Company-Id"));
    }
    const QString id = _newId(u"fo"_s);
    _folders.append(
        QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {u"parentId"_s, parent}, {u"companyId"_s, company}});
    _audit(u"Folder"_s, id, u"Create"_s);
    return TestResponse::json(QJsonObject{{u"id"_s, id}});
}

TestResponse DemoDocuments::_upload(const RecordedRequest& r)
{
    // An empty folderId uploads to the top level, where the company comes from the header;
    // otherwise it comes from the folder.
    const QString folderId = r.queryValue(u"folderId"_s);
    const QJsonObject* target = folderId.isEmpty() ? nullptr : folder(folderId);
    if (!folderId.isEmpty() && !target)
        return notFound(u"Folder not found."_s);
    const QString company =
        target ? target->value(u"companyId"_s).toString() : QString::fromUtf8(r.header("X-Company-Id"));
    QJsonArray created;
    for (const MultipartPart& part : r.parts) {
        // Form fields without a file name and parts under other names are skipped. If nothing is
        // left, the request ends in the 400 below.
        if (part.name != "files"_L1 || part.fileName.isEmpty())
            continue;
        // Splits at the last dot: "Plan.v2.PDF" gives the display name "Plan.v2" and the extension
        // "pdf", in lower case as kindOf needs it.
        const QFileInfo info(part.fileName);
        const QString ext = info.suffix().toLower();
        const QString id = _newId(u"fi"_s);
        // The first version is current and holds the bytes as Base64 text, since JSON has no type
        // for raw bytes; _bytesOf decodes them. The status stands on the file and on the version,
        // as _changeStatus expects.
        QJsonObject f{
            {u"id"_s, id},
            {u"displayName"_s, info.completeBaseName()},
            {u"extension"_s, ext},
            {u"folderId"_s, folderId},
            {u"companyId"_s, company},
            {u"status"_s, u"Draft"_s},
            {u"sizeLabel"_s, sizeLabel(part.body.size())},
            {u"kind"_s, kindOf(ext)},
            {u"pages"_s, 1},
            {u"acl"_s,
             QJsonObject{{u"canEdit"_s, true}, {u"canDelete"_s, true}, {u"canManagePermissions"_s, true}}},
            {u"grants"_s, QJsonArray()},
            {u"audit"_s, QJsonArray()},
            {u"versions"_s, QJsonArray{QJsonObject{{u"id"_s, id + u"-v1"_s},
                                                   {u"versionNumber"_s, 1},
                                                   {u"isCurrent"_s, true},
                                                   {u"status"_s, u"Draft"_s},
                                                   {u"uploaderEmail"_s, kActorEmail},
                                                   {u"uploadedOn"_s, nowText()},
                                                   {u"data"_s, QString::fromLatin1(part.body.toBase64())}}}}};
        _files.append(f);
        // Comes after the append, because _audit looks the file up by its id.
        _audit(u"File"_s, id, u"Upload"_s);
        created.append(_listed(f));
    }
    if (created.isEmpty())
        return badRequest(u"No file was sent."_s);
    return TestResponse::json(created);
}

TestResponse DemoDocuments::_replaceVersion(const RecordedRequest& r)
{
    QJsonObject* f = _findFile(r.queryValue(u"fileId"_s));
    const std::optional<MultipartPart> part = r.part(u"file"_s);
    if (!f)
        return notFound(u"File not found."_s);
    if (!part || part->body.isEmpty())
        return badRequest(u"No file was sent."_s);
    QJsonArray versions = f->value(u"versions"_s).toArray();
    int highest = 0;
    for (qsizetype i = 0; i < versions.size(); ++i) {
        QJsonObject v = versions[i].toObject();
        // The next number follows the highest one and not the count, so versions 1 and 3 are
        // followed by 4 and no number is given twice.
        highest = std::max(highest, v[u"versionNumber"_s].toInt());
        // Cleared on all old versions, so that the new one is the only current version.
        v.insert(u"isCurrent"_s, false);
        versions[i] = v;
    }
    const QString id = f->value(u"id"_s).toString();
    versions.prepend(QJsonObject{{u"id"_s, u"%1-v%2"_s.arg(id).arg(highest + 1)},
                                 {u"versionNumber"_s, highest + 1},
                                 {u"isCurrent"_s, true},
                                 {u"status"_s, u"Draft"_s},
                                 {u"uploaderEmail"_s, kActorEmail},
                                 {u"uploadedOn"_s, nowText()},
                                 {u"data"_s, QString::fromLatin1(part->body.toBase64())}});
    f->insert(u"versions"_s, versions);
    // The file repeats the status and size label that listings show, so both are set along with
    // the new version.
    f->insert(u"status"_s, u"Draft"_s);
    f->insert(u"sizeLabel"_s, sizeLabel(part->body.size()));
    _audit(u"File"_s, id, u"ReplaceVersion"_s);
    return ok();
}

TestResponse DemoDocuments::_restoreVersion(const RecordedRequest& r)
{
    const QString versionId = r.json()[u"id"_s].toString();
    int number = 0;
    QJsonObject* f = _fileOfVersion(versionId, &number);
    // Number 0 means that the id was a file's own, which names no version to restore.
    if (!f || number == 0)
        return notFound(u"Version not found."_s);
    QJsonArray versions = f->value(u"versions"_s).toArray();
    QString status;
    for (qsizetype i = 0; i < versions.size(); ++i) {
        QJsonObject v = versions[i].toObject();
        // With version 3 current and 2 restored, 3 becomes "Archived" and 2 becomes current with
        // the status it had, which the file then takes over. Restoring the version that is already
        // current changes no status.
        const bool restored = v[u"id"_s].toString() == versionId;
        // The present version is archived.
        if (v[u"isCurrent"_s].toBool() && !restored)
            v.insert(u"status"_s, u"Archived"_s);
        v.insert(u"isCurrent"_s, restored);
        if (restored)
            status = v[u"status"_s].toString();
        versions[i] = v;
    }
    f->insert(u"versions"_s, versions);
    f->insert(u"status"_s, status);
    _audit(u"File"_s, f->value(u"id"_s).toString(), u"RestoreVersion"_s);
    return ok();
}

TestResponse DemoDocuments::_grant(const RecordedRequest& r)
{
    const QJsonValue body = r.json();
    const QString kind = body[u"scopeKind"_s].toString();
    const QString scope = body[u"scopeId"_s].toString();
    const QString principal = body[u"principalId"_s].toString();
    const QString level = body[u"permissionLevel"_s].toString();
    // Stays null for a folder; further down, that decides where the grants are stored.
    QJsonObject* f = kind == "File"_L1 ? _findFile(scope) : nullptr;
    if ((kind == "File"_L1 && !f) || (kind == "Folder"_L1 && !folder(scope)) ||
        (kind != "File"_L1 && kind != "Folder"_L1))
        return notFound(u"Item not found."_s);
    if (principal.isEmpty())
        return badRequest(u"Choose a user."_s);
    // A principal has one grant per item: granting again changes the level and keeps the grant's
    // id, and a new principal gets a new entry. grantsOf returns a copy, so the list must be
    // stored again afterwards.
    QJsonArray grants = grantsOf(kind, scope);
    bool changed = false;
    for (qsizetype i = 0; i < grants.size(); ++i) {
        QJsonObject g = grants[i].toObject();
        if (g[u"principalId"_s].toString() == principal) {
            g.insert(u"permissionLevel"_s, level);
            grants[i] = g;
            changed = true;
        }
    }
    if (!changed)
        grants.append(QJsonObject{
            {u"id"_s, _newId(u"gr"_s)}, {u"principalId"_s, principal}, {u"permissionLevel"_s, level}});
    if (f)
        f->insert(u"grants"_s, grants);
    else
        _folderGrants.insert(scope, grants);
    // `kind` is "File" or "Folder" at this point, the two values _audit tells apart.
    _audit(kind, scope, u"GrantAccess"_s);
    return TestResponse::empty(204);
}

TestResponse DemoDocuments::_revoke(const RecordedRequest& r)
{
    const QString id = r.json()[u"id"_s].toString();
    // Walks backwards so that a removal does not shift entries still to be checked. `found` is set
    // but not cleared, so one flag serves all the calls.
    const auto without = [&id](QJsonArray grants, bool* found) {
        for (qsizetype i = grants.size() - 1; i >= 0; --i) {
            if (grants[i][u"id"_s].toString() == id) {
                grants.removeAt(i);
                *found = true;
            }
        }
        return grants;
    };
    bool found = false;
    // The request names a grant but not the item it belongs to, so all files and then all folders
    // are searched.
    for (QJsonObject& f : _files)
        f.insert(u"grants"_s, without(f.value(u"grants"_s).toArray(), &found));
    for (auto it = _folderGrants.begin(); it != _folderGrants.end(); ++it)
        it.value() = without(it.value(), &found);
    return found ? TestResponse::empty(204) : notFound(u"Grant not found."_s);
}

} // namespace quorvel
