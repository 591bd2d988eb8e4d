#pragma once

#include "demo_user.h"

#include <QDir>
#include <QList>
#include <QString>

#include <functional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// What an administrator shared with the demo's members (shared_with_me/): the people who share
// (sources.json) and, per person, the meetings and tasks shared (<source id>/meetings.json and
// tasks.json). Nobody is offered their own items: the signed-in member is left out of the sources.
class DemoSharedWithMe {
public:
    using FileReader = std::function<QByteArray(const QString& file)>;

    // read: a data file with its day tokens filled in.
    DemoSharedWithMe(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server, FileReader read);

private:
    TestResponse _sources(const RecordedRequest& r) const;
    TestResponse _list(const RecordedRequest& r, const QString& file, const QString& key) const;

    QDir _data;
    const QList<DemoUser>& _users;
    FileReader _read;
};

} // namespace quorvel
