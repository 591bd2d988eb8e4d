#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace quorvel {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// HTTP header names compare without regard to letter case; the first header of that name wins.
std::optional<QByteArray> findHeader(const HeaderList& headers, QByteArrayView name);

} // namespace quorvel
