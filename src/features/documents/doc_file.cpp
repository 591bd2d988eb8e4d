/*
 * Reads a library file from the server's JSON and derives its preview support from the extension.
 * The extension is stored as sent and normalised on each call of ext(), so comparisons should go
 * through ext() and not the raw field.
 */
#include "features/documents/doc_file.h"

#include "core/util/json_read.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvel {

QString DocFile::ext() const
{
    // Every dot goes, not only a leading one: ".PDF" gives "pdf" and "tar.gz" gives "targz".
    return extension.toLower().remove(u'.');
}

bool DocFile::canPreview() const
{
    // These are the same extensions that docOpenAction() splits between reader and preview;
    // changing one side alone would make the menu and a tap disagree.
    static const QStringList previewable{u"pdf"_s, u"doc"_s,  u"docx"_s, u"xls"_s, u"xlsx"_s,
                                         u"csv"_s, u"ppt"_s,  u"pptx"_s, u"txt"_s, u"png"_s,
                                         u"jpg"_s, u"jpeg"_s, u"gif"_s};
    return previewable.contains(ext());
}

DocFile DocFile::fromJson(const QJsonObject& j)
{
    using json::NumberText;
    return {
        .id = json::firstNonEmptyText(j, {"id", "fileId"}),
        .name = json::firstNonEmptyText(j, {"displayName", "name", "title", "originalFileName"}),
        .extension = json::text(j, {"extension"}),
        .sizeLabel = json::text(j, {"sizeLabel"}),
        .status = json::text(j, {"status"}),
        .versionNumber = json::integer(j, {"versionNumber"}, NumberText::Ignored),
        .url = json::firstNonEmptyText(j, {"fileUrl", "downloadUrl"}),
        .canEdit = json::flag(j, {"canEdit"}),
        .canDelete = json::flag(j, {"canDelete"}),
        .canManagePermissions = json::flag(j, {"canManagePermissions"}),
        // Present counts, null included; "canDelete" alone does not.
        .hasAclFlags = j.contains("canEdit"_L1) || j.contains("canManagePermissions"_L1),
        .companyId = json::text(j, {"companyId"}),
    };
}

} // namespace quorvel
