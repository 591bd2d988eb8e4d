// The lenient record readers over any JSON answer: whatever the server sends, reading it gives records
// (with defaults where values are missing or of another type), never a crash. The meeting feed's
// records read straight from the text are the tree's records, or the text is left to the tree.
#include "core/errors/server_failure.h"
#include "core/util/json_read.h"
#include "core/util/json_scan.h"
#include "core/util/json_shared_text.h"
#include "domain/company_branding.h"
#include "domain/general_settings.h"
#include "domain/meeting_session.h"
#include "features/auth/login_result.h"
#include "features/meetings/meeting_invitations_response.h"
#include "features/meetings/review_task.h"

#include "fuzz_support.h"
#include "support/meeting_record_text.h"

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
// Reading the text must never take what the tree refuses, nor give other records than the tree's.
void sameAsTheTree(const QByteArray& text)
{
    using testing::recordsText;
    QJsonParseError error{};
    const QJsonDocument tree = QJsonDocument::fromJson(text, &error);
    const bool treeReads = error.error == QJsonParseError::NoError && tree.isObject();
    if (const std::optional<MeetingInvitationsResponse> scanned =
            MeetingInvitationsResponse::fromText(text)) {
        if (!treeReads || recordsText(scanned->meetings) !=
                              recordsText(MeetingInvitationsResponse::fromJson(tree.object()).meetings))
            qFatal("the invitations read from the text differ from the tree's");
    }
    const json::TextSharing sharing;
    QList<MeetingInvitation> overview;
    const bool scanned =
        json::scanObject(text, [&overview](std::string_view key, json::ScannedMember& member) {
            if (key == "current")
                overview = member.objects(&MeetingInvitation::fromOverview);
        });
    if (scanned && (!treeReads || recordsText(overview) != recordsText(json::objects(
                                                               tree.object().value(QStringLiteral("current")),
                                                               &MeetingInvitation::fromOverview))))
        qFatal("the overview read from the text differs from the tree's");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sameAsTheTree(fuzz::bytes(data, size));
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
