#pragma once

#include "core/state/notifier_provider.h"

#include <QString>
#include <optional>

namespace quorvel {

// The company the user works in: a company id, or none for all companies. Held in memory only. Every
// request carries it (trimmed) as "X-Company-Id" while it is set; sign-out clears it, so a later
// session of someone else never sends it.
class SelectedCompany : public Notifier<std::optional<QString>> {
public:
    std::optional<QString> build() override { return std::nullopt; }

    // An id that is missing, empty or only white space clears the selection; any other is kept as
    // given, untrimmed. Answers the stored value.
    std::optional<QString> set(std::optional<QString> companyId);
};

extern const NotifierProvider<SelectedCompany> selectedCompanyProvider;

} // namespace quorvel
