// The lenient record readers over any JSON answer: whatever the server sends, reading it gives records
// (with defaults where values are missing or of another type), never a crash.
#include "core/errors/server_failure.h"
#include "core/util/json_read.h"
#include "features/auth/login_result.h"
#include "features/meetings/meeting_invitations_response.h"
#include "features/meetings/meeting_session.h"
#include "features/meetings/review_task.h"
#include "features/organisation/company_branding.h"
#include "features/settings/general_settings.h"

#include "fuzz_support.h"

#include <QJsonDocument>

using namespace quorvel;

namespace {
template <class T> void readEach(const QJsonValue& answer)
{
    const QList<T> records = json::list(answer, &T::fromJson);
    (void)records;
    if (answer.isObject())
        (void)T::fromJson(answer.toObject());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    const QJsonValue answer =
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    readEach<MeetingInvitation>(answer);
    readEach<MeetingSession>(answer);
    readEach<ReviewTask>(answer);
    readEach<LoginResult>(answer);
    readEach<CompanyBranding>(answer);
    readEach<GeneralSettings>(answer);
    if (answer.isObject()) {
        (void)MeetingInvitationsResponse::fromJson(answer.toObject());
        (void)serverMessage(answer, kMessageForUser);
        // Every value through the lenient readers of single values.
        for (const QJsonValue& value : answer.toObject()) {
            (void)json::date(value);
            (void)json::integer(value);
            (void)json::number(value);
            (void)json::flag(value, json::FlagText::AlsoTextTrue);
            (void)json::textList(value);
            (void)json::text(value);
        }
    }
    return 0;
}
