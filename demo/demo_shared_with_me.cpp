/*
 * Registers three bearer-authenticated GET routes under one base path and answers them from data
 * files. The sources route parses its JSON on each request and drops the caller's own entry. The
 * meetings and tasks routes share one handler that takes the file name and JSON key as parameters
 * and returns the bytes from the injected reader.
 */
#include "demo_shared_with_me.h"

#include "demo_server.h"
#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

DemoSharedWithMe::DemoSharedWithMe(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server,
                                   FileReader read)
    : _data(data)
    , _users(users)
    , _read(std::move(read))
{
    const QString base = u"/api/meetings/shared-with-me/"_s;
    const auto bearer = TestOrgServer::Auth::Bearer;
    server.route(
        "GET", base + u"sources"_s, [this](const RecordedRequest& r) { return _sources(r); }, bearer);
    server.route(
        "GET", base + u"meetings"_s,
        [this](const RecordedRequest& r) { return _list(r, u"meetings.json"_s, u"meetings"_s); }, bearer);
    server.route(
        "GET", base + u"tasks"_s,
        [this](const RecordedRequest& r) { return _list(r, u"tasks.json"_s, u"tasks"_s); }, bearer);
}

TestResponse DemoSharedWithMe::_sources(const RecordedRequest& r) const
{
    const DemoUser* me = demoUserWithToken(_users, r.bearerToken());
    QJsonArray out;
    for (const QJsonValue& s : readDemoJson(_data.filePath(u"shared_with_me/sources.json"_s)).array()) {
        // With a token that matches no user, me is null and no source is left out.
        if (me && s[u"email"_s].toString().compare(me->email, Qt::CaseInsensitive) == 0)
            continue;
        out.append(s);
    }
    return TestResponse::json(out);
}

TestResponse DemoSharedWithMe::_list(const RecordedRequest& r, const QString& file, const QString& key) const
{
    // The source id names a folder: plain names only; an unknown source shares nothing.
    static const QRegularExpression plain(u"^[A-Za-z0-9_-]+$"_s);
    const QString source = r.queryValue(u"sourceId"_s);
    const QString path = u"shared_with_me/"_s + source + u'/' + file;
    // The pattern is tested before the file lookup, so a sourceId like "../x" gets the empty list
    // without touching the disk. For tasks, "anna" leads to shared_with_me/anna/tasks.json, or to
    // {"tasks": []} if that file is missing.
    if (!plain.match(source).hasMatch() || !_data.exists(path))
        return TestResponse::json(QJsonObject{{key, QJsonArray()}});
    return TestResponse::bytes(_read(path), "application/json; charset=utf-8");
}

} // namespace quorvel
