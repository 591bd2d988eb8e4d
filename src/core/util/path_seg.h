#pragma once

#include <QString>

namespace quorvel::path {

// One path segment made from outside text (an id, a file name): every character outside the
// unreserved set is percent-encoded, so "/", "?", "#" and ".." inside an id cannot change which
// resource a request reaches.
QString seg(const QString& id);

} // namespace quorvel::path
