#pragma once

#include "core/state/future_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "domain/company_branding.h"
#include "features/organisation/org_repository.h"
#include "features/organisation/organizations_notifier.h"
#include "features/organisation/subsidiary_repository.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

class Clock;

// One SubsidiaryRepository over the shared HTTP client.
extern const Provider<std::shared_ptr<SubsidiaryRepository>> subsidiaryRepositoryProvider;

// Which company owns each of the user's workspaces. Fails when the workspace list fails; dropped when
// nothing watches it. The providers below read a pending or failed mapping as no companies.
extern const FutureProvider<WorkspaceCompanies> workspaceCompaniesProvider;

// The user's companies, one per company id, sorted by name (lower-cased).
extern const Provider<QList<CompanyBranding>> myCompaniesProvider;
// The company of the selected workspace.
extern const Provider<std::optional<CompanyBranding>> activeSubsidiaryProvider;
// The selected company when it is one of the user's, else the company of the selected workspace.
extern const Provider<std::optional<CompanyBranding>> focusedCompanyProvider;
// The company whose name and logo brand the menu: the focused one, else the user's only company.
extern const Provider<std::optional<CompanyBranding>> menuBrandCompanyProvider;
// The company of each workspace by its trimmed, lower-cased name.
extern const Provider<QHash<QString, CompanyBranding>> workspaceNameCompanyProvider;
// The names of the selected company's workspaces, in list order without repeats.
extern const Provider<QStringList> selectedCompanyWorkspaceNamesProvider;

// A logo image by its address (relative to the API base when it has no host): the bytes of a 200
// answer with a body, else none. Fetched once per address; the outcome, none included, is kept for
// the life of the container.
extern const FutureProvider<std::optional<QByteArray>>::Family<QString> workspaceLogoProvider;
inline constexpr std::chrono::seconds kWorkspaceLogoLimit{8};

// The saved organisations, most recently used first; kept for the life of the process.
extern const NotifierProvider<OrganizationsNotifier> organizationsProvider;

// Discovery; it holds no client of its own between exchanges.
extern const Provider<std::shared_ptr<OrgRepository>> orgRepositoryProvider;

} // namespace quorvel
