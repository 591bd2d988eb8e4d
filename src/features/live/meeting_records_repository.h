#pragma once

#include "features/live/meeting_transcript.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>

namespace quorvel {

class HttpClient;

// What the server kept of an ended meeting: its transcript and the minutes drafted from it.
class MeetingRecordsRepository {
public:
    explicit MeetingRecordsRepository(std::shared_ptr<HttpClient> http);

    // The meeting's transcript. A 403 throws AccessDeniedException; any answer but 200 with a readable
    // object throws ServerRefusal "HTTP (<status>)."; failures of the client itself pass through.
    QCoro::Task<MeetingTranscript> transcript(QString meetingId);

    // The draft minutes as a PDF in `language` ("en" or "ar"): the body of any 200 answer, as it is.
    // A 403 throws AccessDeniedException; another answer throws ServerRefusal; failures of the client
    // itself (no answer, time-outs, statuses of 500 and above) pass through.
    QCoro::Task<QByteArray> minutesDocument(QString meetingId, QString language);

    // How a failure of either request is told apart.
    enum class Failure {
        denied,      // the server refused this user access
        refused,     // the server answered, with something else than the record
        unreachable, // no usable answer: no connection, a time-out or a server fault
    };
    static Failure classify(std::exception_ptr error);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
