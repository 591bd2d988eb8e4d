/*
 * Presents folders and files as one flat list by keeping positions into the unfiltered contents.
 * New contents or a changed query rebuild those positions inside a model reset, and the row
 * accessors translate a view row back through them. The records themselves are never reordered or
 * dropped by a search.
 */
#include "features/documents/doc_library_model.h"

#include "core/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace quorvel {

DocLibraryModel::DocLibraryModel(QObject* parent) : QAbstractListModel(parent)
{
}

void DocLibraryModel::setContents(DocContents contents)
{
    beginResetModel();
    _contents = std::move(contents);
    // The query outlives a change of contents, and the old positions may lie outside the new
    // lists, so they are rebuilt before the reset ends.
    _filter();
    endResetModel();
}

void DocLibraryModel::setQuery(const QString& query)
{
    const QString next = query.trimmed().toLower();
    // The comparison uses the normalised text, so typing "Plan " after "plan" causes no reset.
    if (next == _query)
        return;
    beginResetModel();
    _query = next;
    _filter();
    endResetModel();
}

void DocLibraryModel::setBadgeRule(BadgeRule rule)
{
    // A rule changes what rows answer, not which rows exist, so the positions stay as they are.
    beginResetModel();
    _badge = std::move(rule);
    endResetModel();
}

void DocLibraryModel::_filter()
{
    _rows.clear();
    // The name only: the extension a file row adds to its title is not searched.
    const auto matches = [this](const QString& name) {
        return _query.isEmpty() || name.toLower().contains(_query);
    };
    for (qsizetype i = 0; i < _contents.folders.size(); ++i) {
        if (matches(_contents.folders[i].name))
            _rows.append(i);
    }
    for (qsizetype i = 0; i < _contents.files.size(); ++i) {
        // With 3 folders, the file at index 2 is stored as 5; isFolder() sees 5 >= 3, and fileAt()
        // takes the 3 off again.
        if (matches(_contents.files[i].name))
            _rows.append(_contents.folders.size() + i);
    }
}

int DocLibraryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

bool DocLibraryModel::isFolder(int row) const
{
    // The row must lie within the rows shown; data() checks that before it calls the row
    // accessors.
    return _rows.at(row) < _contents.folders.size();
}

const DocFolder& DocLibraryModel::folderAt(int row) const
{
    return _contents.folders.at(_rows.at(row));
}

const DocFile& DocLibraryModel::fileAt(int row) const
{
    return _contents.files.at(_rows.at(row) - _contents.folders.size());
}

QVariant DocLibraryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const int row = index.row();
    const bool folder = isFolder(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A file's title adds its extension when drawn (the widget kit owns that rule).
        return folder ? folderAt(row).name : fileAt(row).name;
    case SubtitleRole:
        if (folder)
            return L10n::f(u"{0} folders • {1} files"_s,
                           {folderAt(row).childFolderCount, folderAt(row).fileCount});
        return docFileSubtitle(fileAt(row));
    case IsFolderRole:
        return folder;
    case ExtRole:
        return folder ? QString() : fileAt(row).ext();
    case IdRole:
        return folder ? folderAt(row).id : fileAt(row).id;
    case BadgeKindRole:
    case BadgeLabelRole: {
        // Without a rule both roles still answer with their usual types, an int and a string.
        if (!_badge)
            return role == BadgeKindRole ? QVariant(int(DocBadge::Kind::none)) : QVariant(QString());
        const DocBadge badge = _badge(folder ? folderAt(row).companyId : fileAt(row).companyId);
        return role == BadgeKindRole ? QVariant(int(badge.kind)) : QVariant(badge.label);
    }
    default:
        return {};
    }
}

} // namespace quorvel
