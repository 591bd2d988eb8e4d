/*
 * Serves an in-memory imitation of server-side meeting recording to tests, as four routes
 * registered on the test server. The handlers share one table of entries per meeting and two sets
 * of meeting ids that make requests fail. A start puts a "Recording" entry at the head of its
 * meeting's list, the agenda switch edits the entry found running, and a stop finds its meeting by
 * searching the table for the recording id. Tests can seed entries and switch refusals at any
 * time, since the handlers read this state anew for a request.
 */
#include "org_server/meeting_recording_routes.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

TestResponse recordingForbidden()
{
    return TestResponse::json(QJsonObject{{u"message"_s, u"Only the meeting organiser can record."_s}}, 403);
}

} // namespace

MeetingRecordingRoutes& MeetingRecordingRoutes::install(TestOrgServer& server, TestOrgServer::Auth auth)
{
    // A server has one instance as a direct child, so a repeated install returns it with its
    // entries and refusals intact; the auth passed the second time has no effect.
    if (auto* existing = server.findChild<MeetingRecordingRoutes*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The server is the QObject parent and deletes the instance, so callers must not delete it.
    return *new MeetingRecordingRoutes(server, auth);
}

void MeetingRecordingRoutes::addEntry(const QString& meetingId, const QJsonObject& entry)
{
    // operator[] creates the list for a meeting not seen before. The ids of seeded entries are not
    // compared with those already stored.
    _entries[meetingId].prepend(entry);
}

void MeetingRecordingRoutes::setRecordingDisabled(const QString& meetingId, bool disabled)
{
    if (disabled)
        _disabled.insert(meetingId);
    else
        _disabled.remove(meetingId);
}

void MeetingRecordingRoutes::setForbidden(const QString& meetingId, bool forbidden)
{
    if (forbidden)
        _forbidden.insert(meetingId);
    else
        _forbidden.remove(meetingId);
}

QString MeetingRecordingRoutes::_meetingOf(const QString& recordingId) const
{
    // Ids are searched across all meetings because the stop request carries no meeting id. An
    // unknown id gives an empty string, which stop turns into 404.
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        for (const QJsonValue& entry : it.value()) {
            if (entry.toObject().value("id"_L1).toString() == recordingId)
                return it.key();
        }
    }
    return {};
}

int MeetingRecordingRoutes::_runningIndex(const QString& meetingId) const
{
    // value() gives an empty array for an unknown meeting and, unlike operator[], adds nothing to
    // the table.
    const QJsonArray list = _entries.value(meetingId);
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].toObject().value("status"_L1).toString() == "Recording"_L1)
            return i;
    }
    return -1;
}

MeetingRecordingRoutes::MeetingRecordingRoutes(TestOrgServer& server, TestOrgServer::Auth auth)
    : QObject(&server)
{
    server.route(
        "GET", u"/api/meetings/{id}/recordings"_s,
        [this](const RecordedRequest& request) {
            return TestResponse::json(
                QJsonObject{{u"items"_s, _entries.value(request.params.value(u"id"_s))}});
        },
        auth);
    server.route(
        "POST", u"/api/meetings/{id}/recording/start"_s,
        [this](const RecordedRequest& request) {
            const QString meeting = request.params.value(u"id"_s);
            // The order of checks decides the answer when several apply: forbidden (403) wins over
            // disabled (400), which wins over already recording (409).
            if (_forbidden.contains(meeting))
                return recordingForbidden();
            if (_disabled.contains(meeting))
                return TestResponse::json(QJsonObject{{u"message"_s, u"Recording is disabled."_s}}, 400);
            if (_runningIndex(meeting) >= 0)
                return TestResponse::json(
                    QJsonObject{{u"error"_s, u"This meeting is already being recorded."_s}}, 409);
            // The counter is shared by all meetings and raised before use, so the first two starts
            // give "srec-1" and "srec-2" even for different meetings.
            const QString id = u"srec-%1"_s.arg(++_created);
            addEntry(meeting, QJsonObject{{u"id"_s, id},
                                          {u"status"_s, u"Recording"_s},
                                          {u"agendaHidden"_s, false},
                                          {u"statusDetail"_s, QJsonValue::Null},
                                          {u"sessionDayId"_s, request.queryValue(u"sessionDayId"_s)}});
            return TestResponse::json(QJsonObject{{u"id"_s, id}});
        },
        auth);
    server.route(
        "POST", u"/api/recordings/{id}/stop"_s,
        [this](const RecordedRequest& request) {
            const QString id = request.params.value(u"id"_s);
            const QString meeting = _meetingOf(id);
            // The lookup must precede the 403 check, because the meeting is known just through its
            // entry.
            if (meeting.isEmpty())
                return TestResponse::json(QJsonObject{{u"error"_s, u"Recording not found."_s}}, 404);
            if (_forbidden.contains(meeting))
                return recordingForbidden();
            // A reference is needed here: a copy of the array would leave the stored status
            // unchanged.
            QJsonArray& list = _entries[meeting];
            for (int i = 0; i < list.size(); ++i) {
                QJsonObject entry = list[i].toObject();
                if (entry.value("id"_L1).toString() == id) {
                    entry.insert(u"status"_s, u"Completed"_s);
                    // toObject() returned a copy, so the changed entry has to be written back.
                    list[i] = entry;
                }
            }
            return TestResponse::json(QJsonObject{{u"id"_s, id}, {u"status"_s, u"Completed"_s}});
        },
        auth);
    server.route(
        "POST", u"/api/meetings/{id}/recording/agenda-hidden"_s,
        [this](const RecordedRequest& request) {
            const QString meeting = request.params.value(u"id"_s);
            if (_forbidden.contains(meeting))
                return recordingForbidden();
            const QJsonValue hidden = request.json().toObject().value("hidden"_L1);
            const int running = _runningIndex(meeting);
            // A missing "hidden" or one that is not a boolean, such as "true" in quotes, gets the
            // same 400 as a meeting with nothing running.
            if (!hidden.isBool() || running < 0)
                return TestResponse::json(QJsonObject{{u"error"_s, u"No recording is running."_s}}, 400);
            QJsonArray& list = _entries[meeting];
            QJsonObject entry = list[running].toObject();
            entry.insert(u"agendaHidden"_s, hidden.toBool());
            list[running] = entry;
            return TestResponse::json(QJsonObject{{u"agendaHidden"_s, hidden.toBool()}});
        },
        auth);
}

} // namespace quorvel
