/*
 * Turns a JSON object into a person's board identity and picks which language of its texts to
 * show. fromJson keeps both languages of each text, and title(), classification() and company()
 * choose between them on every call, so a change of interface language needs no new read.
 */
#include "features/profile/user_board_identity.h"

#include "core/l10n/l10n.h"
#include "core/util/json_read.h"

#include <QJsonArray>

#include <stdexcept>

namespace quorvel {

namespace {

// In Arabic with only "Chair" in English, the result is "Chair"; in English with only an Arabic
// text, that text is returned. The result is empty only when both are.
QString localized(const QString& arabic, const QString& english)
{
    if (L10n::arabic() && !arabic.isEmpty())
        return arabic;
    return english.isEmpty() ? arabic : english;
}

// The first key holding an array decides, even an empty one: with "memberships" as [] the second
// spelling is not looked at. A missing, null or otherwise typed value moves on, and no array at
// all gives an empty list.
QList<BoardMembership> membershipsOf(const QJsonObject& j)
{
    for (const char* key : {"memberships", "Memberships"}) {
        const QJsonValue list = j.value(QLatin1String(key));
        if (!list.isArray())
            continue;
        QList<BoardMembership> memberships;
        for (const QJsonValue& entry : list.toArray()) {
            if (!entry.isObject())
                throw std::invalid_argument("a board membership is not an object");
            memberships.append(BoardMembership::fromJson(entry.toObject()));
        }
        return memberships;
    }
    return {};
}

} // namespace

// Designated initialisers must follow the order of the fields in the struct, so moving a field
// there means moving its line here.
UserBoardIdentity UserBoardIdentity::fromJson(const QJsonObject& j)
{
    return {
        .hasBoardRole = json::flag(j, {"hasBoardRole", "HasBoardRole"}, json::FlagText::TextIgnoringCase),
        .primaryTitleEn = json::text(j, {"primaryTitleEn", "PrimaryTitleEn"}),
        .primaryTitleAr = json::text(j, {"primaryTitleAr", "PrimaryTitleAr"}),
        .primaryClassificationEn = json::text(j, {"primaryClassificationEn", "PrimaryClassificationEn"}),
        .primaryClassificationAr = json::text(j, {"primaryClassificationAr", "PrimaryClassificationAr"}),
        .primaryClassificationCode =
            json::text(j, {"primaryClassificationCode", "PrimaryClassificationCode"}),
        .companyNameEn = json::text(j, {"companyNameEn", "CompanyNameEn"}),
        .companyNameAr = json::text(j, {"companyNameAr", "CompanyNameAr"}),
        .memberships = membershipsOf(j),
    };
}

// The Arabic text goes first; both parameters are strings, so swapping them would still compile
// and show the wrong language.
QString UserBoardIdentity::title() const
{
    return localized(primaryTitleAr, primaryTitleEn);
}

QString UserBoardIdentity::classification() const
{
    return localized(primaryClassificationAr, primaryClassificationEn);
}

QString UserBoardIdentity::company() const
{
    return localized(companyNameAr, companyNameEn);
}

} // namespace quorvel
