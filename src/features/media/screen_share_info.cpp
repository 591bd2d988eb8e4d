/*
 * Turns the server's JSON about a screen share into plain values, filling in "everyone" where no
 * scope is given, and names the share's states.
 */
#include "features/media/screen_share_info.h"

#include "core/util/json_read.h"

#include <QJsonArray>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QString screenShareScopeOf(const QJsonObject& j)
{
    // Only an absent scope gets the default. The text of a present one is not compared with the
    // known scope names.
    const QJsonValue scope = json::value(j, {"scope"});
    return scope.isUndefined() ? QString::fromLatin1(kScreenShareEveryone) : json::text(scope);
}

} // namespace

ScreenShareStartInfo ScreenShareStartInfo::fromJson(const QJsonObject& j)
{
    const QJsonValue recipients = json::value(j, {"recipientIdentities"});
    // An absent list is accepted and only a value of another type is refused.
    if (!recipients.isUndefined() && !recipients.isArray())
        throw std::runtime_error("The screen share's recipientIdentities is not a list.");
    QStringList identities = json::textList(recipients);
    // A null QString equals an empty one, so this drops all empty entries: a, "", b becomes a, b.
    // No blank identity then gets into the viewers' permission list.
    identities.removeAll(QString());
    return {
        .url = json::text(j, {"url"}),
        .screenToken = json::text(j, {"screenToken"}),
        .roomName = json::text(j, {"roomName"}),
        .scope = screenShareScopeOf(j),
        .recipientIdentities = identities,
    };
}

ScreenShareStatus ScreenShareStatus::fromJson(const QJsonObject& j)
{
    return {
        .active = json::flag(j, {"active"}),
        .presenterIdentity = json::text(j, {"presenterIdentity"}),
        .presenterName = json::text(j, {"presenterName"}),
        .scope = screenShareScopeOf(j),
        .amPresenter = json::flag(j, {"amPresenter"}),
        .amRecipient = json::flag(j, {"amRecipient"}),
    };
}

const ScreenShareStatus& ScreenShareStatus::inactive()
{
    // Built once on first use and kept until the program ends, so the reference stays valid for
    // callers.
    static const ScreenShareStatus status;
    return status;
}

QString screenShareStateName(ScreenShareState state)
{
    switch (state) {
    case ScreenShareState::idle:
        return u"idle"_s;
    case ScreenShareState::starting:
        return u"starting"_s;
    case ScreenShareState::sharing:
        return u"sharing"_s;
    case ScreenShareState::failed:
        return u"failed"_s;
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

} // namespace quorvel
