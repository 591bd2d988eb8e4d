/*
 * Turns a blank company id into no selection before it becomes state, and answers what was stored.
 */
#include "session/selected_company.h"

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
