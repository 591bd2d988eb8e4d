#pragma once

#include <QByteArray>
#include <QDir>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvel {

class TestOrgServer;
struct RecordedRequest;
struct TestResponse;

// What the demo organisation kept of its ended meetings: each meeting's transcript
// (meetings/by_id/{id}/transcript.json) and its draft minutes as a PDF in English or Arabic
// (meetings/by_id/{id}/minutes_en.pdf, minutes_ar.pdf). A meeting without the file answers 404; the
// meetings listed in meetings/meeting_records.json under "transcriptRefused" or "minutesRefused" answer
// 403, as for a member the organisation keeps them from.
class DemoMeetingRecords {
public:
    using FileBody = std::function<QByteArray(const QString& file)>;

    // `json` gives a JSON file's body as served, `raw` a file as it is on disk.
    DemoMeetingRecords(const QDir& data, TestOrgServer& server, FileBody json, FileBody raw);

private:
    TestResponse _transcript(const RecordedRequest& r) const;
    TestResponse _minutes(const RecordedRequest& r) const;

    QDir _data;
    FileBody _json;
    FileBody _raw;
    QSet<QString> _transcriptRefused;
    QSet<QString> _minutesRefused;
};

} // namespace quorvel
