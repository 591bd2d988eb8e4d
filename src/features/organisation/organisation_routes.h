#pragma once

#include "domain/organization.h"

#include <functional>

namespace quorvel {

// The organisation's pages and sheets others open by route (router/screen_registry.h).

// The sheet of saved organisations: a choice, or a request to add one.
struct OrganizationChooserRoute {
    static constexpr const char* kRoute = "organization-chooser";
    std::function<void(const Organization& organization)> onChosen;
    std::function<void()> onAddRequested;
};

// The page that adds an organisation by its code or address.
struct AddOrganizationRoute {
    static constexpr const char* kRoute = "add-organization";
    std::function<void(const Organization& organization)> onConfirmed;
};

// The sheet that chooses the selected company (or all of them).
struct CompanySwitcherRoute {
    static constexpr const char* kRoute = "company-switcher";
    // A company (or all companies) was chosen.
    std::function<void()> onChosen;
};

} // namespace quorvel
