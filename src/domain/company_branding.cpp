/*
 * Reads a company's branding from JSON and chooses which of its names to show.
 */
#include "domain/company_branding.h"

#include "core/l10n/l10n.h"
#include "core/util/json_read.h"

namespace quorvel {

// Each field is looked up under a camelCase and a PascalCase key.
CompanyBranding CompanyBranding::fromJson(const QJsonObject& j)
{
    return {
        .companyId = json::text(j, {"companyId", "CompanyId"}),
        .nameEn = json::text(j, {"nameEn", "NameEn"}),
        .nameAr = json::text(j, {"nameAr", "NameAr"}),
        .shortName = json::text(j, {"shortName", "ShortName"}),
        .logoUrl = json::text(j, {"logoUrl", "LogoUrl"}),
        .hasLogo = json::flag(j, {"hasLogo", "HasLogo"}, json::FlagText::TextIgnoringCase),
    };
}

QString CompanyBranding::name() const
{
    if (L10n::arabic() && !nameAr.isEmpty())
        return nameAr;
    // Also reached in Arabic when nameAr is empty. The result is empty only if both names are.
    return nameEn.isEmpty() ? nameAr : nameEn;
}

QString CompanyBranding::shortLabel() const
{
    return shortName.isEmpty() ? name() : shortName;
}

} // namespace quorvel
