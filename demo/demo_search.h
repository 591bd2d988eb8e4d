#pragma once

#include <QDir>
#include <QJsonObject>
#include <QList>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// Full-text search over the demo organisation's meeting documents (search/index.json: one passage per
// page of a meeting's merged pack). "/api/search" finds the passages that hold the term, at most
// "take" of them, with the term marked in each snippet; the merged pack of each of those meetings is
// a PDF whose pages carry their passages, so a hit opens on a page that shows the term.
class DemoSearch {
public:
    DemoSearch(const QDir& data, TestOrgServer& server);

private:
    TestResponse _search(const RecordedRequest& r) const;
    TestResponse _pack(const QString& meetingId) const;

    QList<QJsonObject> _passages;
};

} // namespace quorvel
