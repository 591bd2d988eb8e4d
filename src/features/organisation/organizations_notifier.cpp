/*
 * Keeps the saved organisations as notifier state and as a JSON array in the preferences. build()
 * loads and sorts the stored text; each change copies the state, edits the copy and hands it to
 * _store, which sorts, writes and publishes it. The changing methods contain no co_await, so
 * nothing else on the thread can alter the list between reading and storing it.
 */
#include "features/organisation/organizations_notifier.h"

#include "core/config/preference_writes.h"
#include "core/config/shared_preferences_provider.h"
#include "core/platform/preference_store.h"
#include "core/util/clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quorvel {

namespace {

// An entry without a last use ranks by the date it was added.
QDateTime useKey(const Organization& o)
{
    return o.lastUsedAt.isValid() ? o.lastUsedAt : o.addedAt;
}

} // namespace

// Null stands for the system clock, both here and in OrgRepository.
const Provider<Clock*> organizationsClockProvider([](Ref&) -> Clock* { return nullptr; });

// Tolerates damaged text: anything but an array, the empty string included, gives an empty list,
// and an unusable element is skipped without losing the others.
QList<Organization> OrganizationsNotifier::decode(const QString& stored)
{
    QList<Organization> list;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isArray())
        return list;
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject())
            continue;
        Organization organization = Organization::fromJson(element.toObject());
        if (!organization.apiUrl.isEmpty())
            list.append(std::move(organization));
    }
    return list;
}

void OrganizationsNotifier::sortByUse(QList<Organization>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Organization& a, const Organization& b) {
        const QDateTime ka = useKey(a);
        const QDateTime kb = useKey(b);
        // Entries with no date at all go last. Two such entries compare as equal, which keeps the
        // ordering valid for the sort and leaves them in their existing order.
        if (ka.isValid() != kb.isValid())
            return ka.isValid();
        return ka.isValid() && ka > kb;
    });
}

QList<Organization> OrganizationsNotifier::build()
{
    QList<Organization> list = decode(ref()
                                          .read(sharedPreferencesProvider)
                                          ->getString(QString::fromLatin1(kOrganizationsKey))
                                          .value_or(QString()));
    sortByUse(list);
    return list;
}

QDateTime OrganizationsNotifier::_now() const
{
    Clock* clock = ref().read(organizationsClockProvider);
    return (clock ? clock->now() : Clock::system().now()).toLocalTime();
}

void OrganizationsNotifier::_store(QList<Organization> list)
{
    sortByUse(list);
    // toJson() already yields encoded text, so the array is joined by hand: two entries become
    // [a,b] and an empty list becomes [].
    QByteArray array = "[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            array += ',';
        array += list.at(i).toJson();
    }
    array += ']';
    storeText(*ref().read(sharedPreferencesProvider), QString::fromLatin1(kOrganizationsKey),
              QString::fromUtf8(array));
    // The list is moved away here, so the stored text has to be built before this step.
    setState(std::move(list));
}

QCoro::Task<Organization> OrganizationsNotifier::upsert(Organization organization)
{
    const QDateTime now = _now();
    QList<Organization> list = state();
    const auto match = std::find_if(list.begin(), list.end(), [&](const Organization& saved) {
        return saved.sameAddresses(organization);
    });
    Organization stored;
    if (match == list.end()) {
        stored = organization;
        stored.addedAt = now;
        stored.lastUsedAt = now;
        list.append(stored);
    } else {
        // A known organisation keeps its position data and added date. Only the last use changes,
        // plus the name if the new one isn't empty, so a blank name can't erase a saved one.
        stored = *match;
        stored.lastUsedAt = now;
        if (!organization.customerName.isEmpty())
            stored.customerName = organization.customerName;
        *match = stored;
    }
    _store(std::move(list));
    co_return stored;
}

QCoro::Task<> OrganizationsNotifier::markUsed(QString apiUrl)
{
    // Both sides are normalised, so differences in spelling that normalizeOrgUrl removes don't
    // prevent a match. Without a match nothing is written.
    const QString wanted = normalizeOrgUrl(apiUrl);
    QList<Organization> list = state();
    const auto match = std::find_if(list.begin(), list.end(), [&](const Organization& saved) {
        return normalizeOrgUrl(saved.apiUrl) == wanted;
    });
    if (match == list.end())
        co_return;
    match->lastUsedAt = _now();
    _store(std::move(list));
}

QCoro::Task<> OrganizationsNotifier::remove(Organization organization)
{
    QList<Organization> list = state();
    // Removes every entry with the same addresses, whatever its name or dates. The list is stored
    // again even if none matched.
    list.removeIf([&](const Organization& saved) { return saved.sameAddresses(organization); });
    _store(std::move(list));
    co_return;
}

} // namespace quorvel
