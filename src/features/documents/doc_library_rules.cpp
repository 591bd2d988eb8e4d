/*
 * Holds the decisions about library rows as free functions whose only state is constant extension
 * lists. Menu labels are translated for display, while the values beside them stay fixed for the
 * code that acts on a choice. DocLibraryModel takes the second line of its file rows from here.
 */
#include "features/documents/doc_library_rules.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "features/documents/doc_status.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

QList<DocMenuItem> docFileMenu(const DocFile& file)
{
    // Without flags the server decides; with them an entry shows only when its flag allows it.
    const bool open = !file.hasAclFlags;
    // With flags sent, canEdit false and canManagePermissions true, Copy and Permissions stay
    // while Rename, Move, the version upload and the status change disappear.
    const bool edit = open || file.canEdit;
    const bool manage = open || file.canManagePermissions;
    const bool remove = open || file.canDelete;
    // The array order is the menu order. Preview depends on the file's extension alone, not on the
    // access flags.
    const struct {
        const char16_t* label;
        const char16_t* value;
        bool offered;
    } entries[] = {
        {u"Preview", u"preview", file.canPreview()},
        {u"Download", u"download", true},
        {u"Rename", u"rename", edit},
        {u"Move", u"move", edit},
        {u"Copy", u"copy", manage},
        {u"Upload new version", u"version", edit},
        {u"Version history", u"versions", true},
        {u"Change status", u"status", edit},
        {u"Activity", u"activity", true},
        {u"Permissions", u"permissions", manage},
        {u"Delete", u"delete", remove},
    };
    QList<DocMenuItem> menu;
    for (const auto& entry : entries) {
        if (entry.offered)
            menu.append({L10n::t(QString::fromUtf16(entry.label)), QString::fromUtf16(entry.value)});
    }
    return menu;
}

QList<DocMenuItem> docFolderMenu()
{
    return {{L10n::t(u"Rename"_s), u"rename"_s},
            {L10n::t(u"Move"_s), u"move"_s},
            {L10n::t(u"Activity"_s), u"activity"_s},
            {L10n::t(u"Permissions"_s), u"permissions"_s},
            {L10n::t(u"Delete"_s), u"delete"_s}};
}

QString docFileSubtitle(const DocFile& file)
{
    QStringList parts;
    if (!file.sizeLabel.isEmpty())
        parts.append(file.sizeLabel);
    // Leaves out 0, the field's default, as well as a first version. A size of "1.2 MB", version 3
    // and status "approved" give "1.2 MB • v3 • Approved" in English.
    if (file.versionNumber > 1)
        parts.append(L10n::f(u"v{0}"_s, {file.versionNumber}));
    // The empty check is needed because docStatusLabel() would turn an empty status into "Draft".
    if (!file.status.isEmpty() && file.status.toLower() != "draft"_L1)
        parts.append(docStatusLabel(file.status));
    return ComposedText::join(parts, u" • "_s);
}

DocBadge docContextBadge(const QString& companyId, const std::optional<CompanyBranding>& focused,
                         const QList<CompanyBranding>& companies)
{
    // Shared is tested first, so it takes precedence over the focused company and the list.
    if (companyIsShared(companyId))
        return {DocBadge::Kind::shared, L10n::t(u"Shared"_s)};
    // The default badge has kind none: an item of the company being worked in carries no pill.
    if (focused && focused->companyId == companyId)
        return {};
    for (const CompanyBranding& company : companies) {
        if (company.companyId == companyId)
            return {DocBadge::Kind::company, company.shortLabel()};
    }
    // A company id that is not in the member's list still gets a pill, with a general label.
    return {DocBadge::Kind::company, L10n::t(u"Company"_s)};
}

DocOpenAction docOpenAction(const QString& ext)
{
    // Matching is exact, so the caller passes a normalised extension such as that of
    // DocFile::ext(); "PDF" would fall through to download.
    static const QStringList reader{u"pdf"_s, u"doc"_s, u"docx"_s, u"xls"_s, u"xlsx"_s, u"ppt"_s, u"pptx"_s};
    static const QStringList preview{u"csv"_s, u"txt"_s, u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s};
    if (reader.contains(ext))
        return DocOpenAction::reader;
    if (preview.contains(ext))
        return DocOpenAction::preview;
    return DocOpenAction::download;
}

const QStringList& docUploadExtensions()
{
    static const QStringList extensions{u"pdf"_s,  u"doc"_s, u"docx"_s, u"xls"_s,
                                        u"xlsx"_s, u"csv"_s, u"ppt"_s,  u"pptx"_s};
    return extensions;
}

QString docUploadExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // "report.final.PDF" gives "pdf"; a name ending in a dot gives an empty string, just as one
    // without a dot does.
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace quorvel
