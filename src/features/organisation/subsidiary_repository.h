#pragma once

#include "domain/company_branding.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

namespace quorvel {

class HttpClient;

// Asks the organisation's server which company owns each workspace.
class SubsidiaryRepository {
public:
    explicit SubsidiaryRepository(std::shared_ptr<HttpClient> http);

    // The owning company of each of the workspaces (blank ids and repeats left out). Never fails: the
    // entries read before any failure, none when no id is left.
    QCoro::Task<WorkspaceCompanies> workspaceCompanies(QStringList workspaceIds);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
