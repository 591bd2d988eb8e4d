/*
 * Keeps the selected company's id, storing a blank one as none, and hands back what was stored.
 */
#include "features/workspaces/workspaces_providers.h"

namespace quorvel {

const NotifierProvider<SelectedCompany> selectedCompanyProvider;

std::optional<QString> SelectedCompany::set(std::optional<QString> companyId)
{
    if (!companyId || companyId->trimmed().isEmpty())
        companyId.reset();
    setState(companyId);
    return companyId;
}

} // namespace quorvel
