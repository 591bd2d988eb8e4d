#pragma once

#include "demo_user.h"

#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvel {

class DemoLive;
class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The meeting packs of the demo organisation: for each meeting with a file packs/<meeting id>.json, the
// live-workspace snapshot and bootstrap (the running live meeting's come from DemoLive), the agenda
// navigation map, the pack PDF (one page per page of the map), annotations of several people, private notes
// and signature placeholders. Annotation and note writes are kept in memory for the run, so a change survives
// a reload of the reader.
//
// A pack file holds: "title", "documentId", "documents" (the snapshot's document list), "navigation"
// (agenda items with their attachments and start pages), "pageCount", "annotations" (each with an
// "annotationData" object sent as the "annotationDataJson" text), "notes" (each with the "ownerEmail"
// of the member it belongs to) and "placeholders" (served by DemoSignatures).
class DemoPack {
public:
    // The running live meeting's snapshot and bootstrap are `running`'s.
    DemoPack(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server,
             DemoLive* running = nullptr);

private:
    struct Pack {
        QJsonObject file;
        QList<QJsonObject> annotations;
        QList<QJsonObject> notes;
    };

    void _route(const QByteArray& method, const QString& pattern,
                TestResponse (DemoPack::*handler)(const RecordedRequest&, Pack&));
    Pack* _pack(const QString& meetingId);
    const DemoUser* _caller(const RecordedRequest& request) const;
    // The pack file as it is now: a running meeting's pack gains a page at its end for each file added
    // during the run, listed under its agenda item.
    QJsonObject _current(const RecordedRequest& r, const Pack& pack) const;

    TestResponse _snapshot(const RecordedRequest& r, Pack& pack);
    TestResponse _bootstrap(const RecordedRequest& r, Pack& pack);
    TestResponse _navigation(const RecordedRequest& r, Pack& pack);
    TestResponse _reviewPdf(const RecordedRequest& r, Pack& pack);
    TestResponse _finalPdf(const RecordedRequest& r, Pack& pack);
    TestResponse _listAnnotations(const RecordedRequest& r, Pack& pack);
    TestResponse _createAnnotation(const RecordedRequest& r, Pack& pack);
    TestResponse _updateAnnotation(const RecordedRequest& r, Pack& pack);
    TestResponse _deleteAnnotation(const RecordedRequest& r, Pack& pack);
    TestResponse _listNotes(const RecordedRequest& r, Pack& pack);
    TestResponse _createNote(const RecordedRequest& r, Pack& pack);
    TestResponse _updateNote(const RecordedRequest& r, Pack& pack);
    TestResponse _deleteNote(const RecordedRequest& r, Pack& pack);

    QDir _data;
    const QList<DemoUser>& _users;
    TestOrgServer& _server;
    DemoLive* _live;
    QHash<QString, Pack> _packs;
    int _nextId = 1;
};

} // namespace quorvel
