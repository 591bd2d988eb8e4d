#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "session/settings_repository.h"

#include <QString>
#include <memory>

namespace quorvel {

// One repository per settings group, over the shared client of the selected organisation.
extern const Provider<std::shared_ptr<GeneralSettingsRepository>> generalSettingsRepositoryProvider;
extern const Provider<std::shared_ptr<SecuritySettingsRepository>> securitySettingsRepositoryProvider;
extern const Provider<std::shared_ptr<MeetingSettingsRepository>> meetingSettingsRepositoryProvider;
extern const Provider<std::shared_ptr<ResolutionSettingsRepository>> resolutionSettingsRepositoryProvider;
extern const Provider<std::shared_ptr<DocumentSettingsRepository>> documentSettingsRepositoryProvider;
extern const Provider<std::shared_ptr<ReviewRoomSettingsRepository>> reviewRoomSettingsRepositoryProvider;

// The groups as loaded. A failed read gives the group's defaults, so these never hold an error. Kept
// for the life of the container.
extern const FutureProvider<GeneralSettings> generalSettingsProvider;
extern const FutureProvider<SecuritySettings> securitySettingsProvider;
extern const FutureProvider<MeetingSettings> meetingSettingsProvider;
extern const FutureProvider<ResolutionSettings> resolutionSettingsProvider;
extern const FutureProvider<DocumentSettings> documentSettingsProvider;
extern const FutureProvider<ReviewRoomSettings> reviewRoomSettingsProvider;

// Whether the named feature switch is on: the general settings' switch, and on while they load.
extern const Provider<bool>::Family<QString> mobileFeatureProvider;
// The security settings, or their defaults while they load; never waits, never fails.
extern const Provider<SecuritySettings> effectiveSecuritySettingsProvider;
extern const Provider<bool> orgAllowsBiometricProvider;

} // namespace quorvel
