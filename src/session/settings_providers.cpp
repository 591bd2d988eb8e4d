/*
 * Builds a chain of providers from the shared HTTP client down to single settings values. Each
 * group has a repository provider that watches the client and a future provider that watches the
 * repository, so a replaced client rebuilds the repository and starts a new load. Load failures
 * turn into default records on the way, and the synchronous providers at the end use the same
 * defaults until a value arrives.
 */
#include "session/settings_providers.h"

#include "core/state/providers.h"
#include "session/dio_provider.h"

namespace quorvel {

namespace {

template <class Record> std::shared_ptr<SettingsRepository<Record>> makeRepository(Ref& ref)
{
    // Watching ties the repository to the current client; with a plain read it would go on sending
    // through a client that has since been replaced.
    return std::make_shared<SettingsRepository<Record>>(ref.watch(dioProvider));
}

// A failed read, a lost connection included, never reaches a screen: the group's defaults stand in.
template <class Record>
QCoro::Task<Record> loadOrDefaults(std::shared_ptr<SettingsRepository<Record>> repository)
{
    // Stays empty if get() throws at any point, parsing included, and value_or then builds the
    // default record.
    std::optional<Record> loaded;
    try {
        loaded = co_await repository->get();
    } catch (...) {
    }
    co_return loaded.value_or(Record{});
}

template <class Record> Record loadedOrDefaults(const AsyncValue<Record>& value)
{
    // Null means that no value has arrived yet; a default-constructed record then answers, so the
    // caller gets a record at once.
    const Record* loaded = value.valueOrNull();
    return loaded ? *loaded : Record{};
}

} // namespace

const Provider<std::shared_ptr<GeneralSettingsRepository>>
    generalSettingsRepositoryProvider(&makeRepository<GeneralSettings>);
const Provider<std::shared_ptr<SecuritySettingsRepository>>
    securitySettingsRepositoryProvider(&makeRepository<SecuritySettings>);
const Provider<std::shared_ptr<MeetingSettingsRepository>>
    meetingSettingsRepositoryProvider(&makeRepository<MeetingSettings>);
const Provider<std::shared_ptr<ResolutionSettingsRepository>>
    resolutionSettingsRepositoryProvider(&makeRepository<ResolutionSettings>);
const Provider<std::shared_ptr<DocumentSettingsRepository>>
    documentSettingsRepositoryProvider(&makeRepository<DocumentSettings>);
const Provider<std::shared_ptr<ReviewRoomSettingsRepository>>
    reviewRoomSettingsRepositoryProvider(&makeRepository<ReviewRoomSettings>);

const FutureProvider<GeneralSettings> generalSettingsProvider([](Ref& ref) {
    return loadOrDefaults(ref.watch(generalSettingsRepositoryProvider));
});
const FutureProvider<SecuritySettings> securitySettingsProvider([](Ref& ref) {
    return loadOrDefaults(ref.watch(securitySettingsRepositoryProvider));
});
const FutureProvider<MeetingSettings> meetingSettingsProvider([](Ref& ref) {
    return loadOrDefaults(ref.watch(meetingSettingsRepositoryProvider));
});
const FutureProvider<ResolutionSettings> resolutionSettingsProvider([](Ref& ref) {
    return loadOrDefaults(ref.watch(resolutionSettingsRepositoryProvider));
});
const FutureProvider<DocumentSettings> documentSettingsProvider([](Ref& ref) {
    return loadOrDefaults(ref.watch(documentSettingsRepositoryProvider));
});
const FutureProvider<ReviewRoomSettings> reviewRoomSettingsProvider([](Ref& ref) {
    return loadOrDefaults(ref.watch(reviewRoomSettingsRepositoryProvider));
});

// Each switch name gets its own provider, but they watch the same general-settings load, so asking
// for ten names does not cost ten requests.
const Provider<bool>::Family<QString> mobileFeatureProvider([](Ref& ref, const QString& name) {
    return loadedOrDefaults(ref.watch(generalSettingsProvider)).feature(name);
});

const Provider<SecuritySettings> effectiveSecuritySettingsProvider([](Ref& ref) {
    return loadedOrDefaults(ref.watch(securitySettingsProvider));
});

const Provider<bool> orgAllowsBiometricProvider([](Ref& ref) {
    return ref.watch(effectiveSecuritySettingsProvider).enableBiometricAuthentication;
});

} // namespace quorvel
