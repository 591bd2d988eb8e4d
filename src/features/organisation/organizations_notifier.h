#pragma once

#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "domain/organization.h"

#include <QCoroTask>
#include <QList>

namespace quorvel {

class Clock;

// The preference that holds the saved organisations, a JSON array, most recently used first.
inline constexpr const char* kOrganizationsKey = "organizations";

// The clock the organisation list stamps its dates with and discovery times out on; the system clock
// (null). Tests give a manual one.
extern const Provider<Clock*> organizationsClockProvider;

// The organisations the user has added, most recently used first. Every change works on a copy,
// stores it and only then publishes it, so the preference and the state agree once a change is done.
class OrganizationsNotifier : public Notifier<QList<Organization>> {
public:
    QList<Organization> build() override;

    // Adds the organisation, or refreshes the saved one with the same two addresses (used now; the
    // name replaced when the new one is not empty). Gives the organisation as stored.
    QCoro::Task<Organization> upsert(Organization organization);
    // Stamps the first saved organisation with this API base as used now.
    QCoro::Task<> markUsed(QString apiUrl);
    // Deletes every saved organisation with the same two addresses.
    QCoro::Task<> remove(Organization organization);

    // The saved list decoded leniently; anything unreadable is an empty list.
    static QList<Organization> decode(const QString& stored);
    // Newest of lastUsedAt (else addedAt) first; organisations without either date last.
    static void sortByUse(QList<Organization>& list);

private:
    void _store(QList<Organization> list);
    QDateTime _now() const;
};

} // namespace quorvel
