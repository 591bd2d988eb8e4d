#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace quorvel {

// A company that owns some of the organisation's workspaces.
struct CompanyBranding {
    QString companyId;
    QString nameEn;
    QString nameAr;
    QString shortName;
    QString logoUrl;
    bool hasLogo = false;

    static CompanyBranding fromJson(const QJsonObject& j);

    // The name in the interface language, falling back to the other language's name.
    QString name() const;
    QString shortLabel() const;

    bool operator==(const CompanyBranding&) const = default;
};

// Which company owns which workspace, by workspace id.
using WorkspaceCompanies = QMap<QString, CompanyBranding>;

} // namespace quorvel
