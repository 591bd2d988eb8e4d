#pragma once

#include <QString>

namespace quorvel {

// The English label of a document status, matched without letter case or spaces ("Signed By Review
// Room" gives "Signed (review room)"); an empty status reads "Draft", an unknown one comes back as sent.
QString docStatusLabel(const QString& status);

// Whether a company id marks the shared library, which every company of the organisation sees: the
// empty id or exactly the all-zero GUID.
bool companyIsShared(const QString& companyId);

} // namespace quorvel
