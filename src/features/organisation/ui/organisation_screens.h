#pragma once

namespace quorvel {

class ScreenRegistry;

// Registers the sheets of saved organisations and companies, and the page that adds an organisation, that
// other features open by route.
void registerOrganisationScreens(ScreenRegistry& registry);

} // namespace quorvel
