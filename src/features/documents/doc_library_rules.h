#pragma once

#include "domain/company_branding.h"
#include "features/documents/doc_file.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One entry of a library row's action menu: the text shown (already translated) and the value the
// screen acts on.
struct DocMenuItem {
    QString label;
    QString value;
    bool operator==(const DocMenuItem&) const = default;
};

// The menu of a file row. Without access flags every entry is offered and the server alone decides.
QList<DocMenuItem> docFileMenu(const DocFile& file);
// The menu of a folder row: always complete, folders carry no access flags.
QList<DocMenuItem> docFolderMenu();

// A file row's second line: the size, "v{0}" from the second version on and the status unless it is a
// draft, those present joined by " • ".
QString docFileSubtitle(const DocFile& file);

// The pill under a row at the library root, telling whose library the item belongs to.
struct DocBadge {
    enum class Kind { none, shared, company };
    Kind kind = Kind::none;
    QString label;
    bool operator==(const DocBadge&) const = default;
};
// `focused` is the company the member works in, if any; `companies` are the member's companies.
DocBadge docContextBadge(const QString& companyId, const std::optional<CompanyBranding>& focused,
                         const QList<CompanyBranding>& companies);

// What tapping a file does, by its extension (lower case, no dots).
enum class DocOpenAction { reader, preview, download };
DocOpenAction docOpenAction(const QString& ext);

// The extensions a file may have to be uploaded, in the picker's order.
const QStringList& docUploadExtensions();
// What follows the name's last dot, lower-cased; empty when the name has no dot.
QString docUploadExtension(const QString& name);

// The id of the shared library, which every company sees.
inline constexpr const char* kSharedCompanyId = "00000000-0000-0000-0000-000000000000";

} // namespace quorvel
