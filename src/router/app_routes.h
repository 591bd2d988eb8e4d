#pragma once

#include "router/app_route.h"

#include <QList>

namespace quorvel {

// The application's top-level routes: the splash page, sign-in, the guest meeting, room pairing and
// the room lobby, the workspace choice and home.
QList<AppRoute> appRoutes();

} // namespace quorvel
