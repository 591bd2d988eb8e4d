#pragma once

#include "features/documents/doc_contents.h"
#include "features/documents/doc_library_rules.h"

#include <QAbstractListModel>
#include <QList>

#include <functional>
#include <optional>

namespace quorvel {

// One level of the library as rows for a list view: the folders, then the files, each in the server's
// order, narrowed by a search on the name. A folder can hold thousands of files, so rows are items of
// a model the view draws, not widgets.
class DocLibraryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1,
        IsFolderRole,
        ExtRole,
        IdRole,
        BadgeKindRole,
        BadgeLabelRole,
    };
    // Which pill a row carries; none when the library's owners are not shown.
    using BadgeRule = std::function<DocBadge(const QString& companyId)>;

    explicit DocLibraryModel(QObject* parent = nullptr);

    void setContents(DocContents contents);
    const DocContents& contents() const { return _contents; }
    // The search: trimmed and lower-cased here; empty shows everything.
    void setQuery(const QString& query);
    const QString& query() const { return _query; }
    void setBadgeRule(BadgeRule rule);
    bool showsBadges() const { return static_cast<bool>(_badge); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool isFolder(int row) const;
    // The record behind a row; the row must be of that kind.
    const DocFolder& folderAt(int row) const;
    const DocFile& fileAt(int row) const;

private:
    void _filter();

    DocContents _contents;
    QString _query;
    BadgeRule _badge;
    // Positions of the rows shown: folders first (their index), then files (the folder count added).
    QList<qsizetype> _rows;
};

} // namespace quorvel
