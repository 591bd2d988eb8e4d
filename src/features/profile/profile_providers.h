#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/profile/board_repository.h"
#include "features/profile/profile_repository.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// Over the shared HTTP client; a new client (another organisation, new proxy settings) makes new ones.
extern const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider;
extern const Provider<std::shared_ptr<BoardRepository>> boardRepositoryProvider;

// The signed-in user's photo address; fetched again on the next watch once nobody watches it.
extern const FutureProvider<QString> myPhotoUrlProvider;
// The image behind a photo address, or none. One download per address for the life of the process:
// a failure is remembered like a result, and a changed photo shows under a new address.
extern const FutureProvider<std::optional<QByteArray>>::Family<QString> userPhotoBytesProvider;

// The signed-in user's board identity, fetched each time the profile page starts watching it.
extern const FutureProvider<UserBoardIdentity> myBoardIdentityProvider;

} // namespace quorvel
