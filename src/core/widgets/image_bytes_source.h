#pragma once

#include "core/state/future_provider.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvel {

// Where a widget fetches the bytes of a picture by its address: a family of future providers that
// answers none when there is no picture. Widgets that share one source share its downloads.
using ImageBytesSource = FutureProvider<std::optional<QByteArray>>::Family<QString>;

} // namespace quorvel
