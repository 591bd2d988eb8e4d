/*
 * Builds the JSON of people and threads that the chat tests serve, and a signed-in member whose
 * session clock moves only when a test advances it.
 */
#pragma once

#include "core/util/clock.h"
#include "session/session_clock_provider.h"
#include "support/member_scope.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorvel::testing {

// Initials are the first letters of the first two words: Omar Khalil gives OK, a single word gives
// one letter. An empty id leaves userId out, which makes a person without an account id.
inline QJsonObject person(const QString& id, const QString& name, const QString& email, bool online = false)
{
    QJsonObject p{{QStringLiteral("name"), name},
                  {QStringLiteral("email"), email},
                  {QStringLiteral("isOnline"), online},
                  {QStringLiteral("initials"), name.left(1) + name.section(u' ', 1, 1).left(1)}};
    if (!id.isEmpty())
        p.insert(QStringLiteral("userId"), id);
    return p;
}

// An empty lastOn leaves lastMessageOn out; an empty title or preview is still sent.
inline QJsonObject threadJson(const QString& id, const QString& type, const QString& title, int unread,
                              const QJsonArray& participants, const QString& preview = {},
                              const QString& lastOn = {}, int memberCount = 0)
{
    QJsonObject t{{QStringLiteral("threadId"), id},
                  {QStringLiteral("threadType"), type},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("unreadCount"), unread},
                  {QStringLiteral("participants"), participants},
                  {QStringLiteral("memberCount"), memberCount},
                  {QStringLiteral("lastMessagePreview"), preview}};
    if (!lastOn.isEmpty())
        t.insert(QStringLiteral("lastMessageOn"), lastOn);
    return t;
}

// A signed-in member whose screens run on a manual clock against the test server.
struct ChatMember {
    // Declared before the member because the scope keeps a pointer to it: the clock is built first
    // and destroyed last.
    ManualClock clock{QDateTime(QDate(2024, 11, 13), QTime(10, 30), Qt::UTC)};
    MemberScope member{memberSession(QStringLiteral("Amira Haddad")),
                       {sessionClockProvider.overrideWithValue(static_cast<Clock*>(&clock))}};

    HubServer& hub() { return member.server.hub(QStringLiteral("/hubs/chat")); }
    int count(const QByteArray& method, const QString& path) const
    {
        return int(member.server.requests(method, path).size());
    }
};

} // namespace quorvel::testing
