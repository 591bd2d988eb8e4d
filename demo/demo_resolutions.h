#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// The demo organisation's resolutions, kept in memory so that votes and the organisers' steps show
// during a run: the list by status ("current": voting not closed, "past": closed, "all"), one
// resolution, the vote (its note required on "no", as the demo's voting rules say) and start, end,
// another round and record decision. The starting state is data/resolutions/resolutions.json: each
// entry carries the fields of both the list row and the detail page.
class DemoResolutions {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    DemoResolutions(TestOrgServer& server, FileReader read);

private:
    QJsonObject* _find(const QString& id);
    TestResponse _list(const RecordedRequest& request) const;
    TestResponse _vote(const RecordedRequest& request);
    TestResponse _step(const RecordedRequest& request, const QString& step);

    QList<QJsonObject> _resolutions;
};

} // namespace quorvel
