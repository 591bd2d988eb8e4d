#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorvel {

// The English-to-Arabic tables, merged once into one index that keeps the precedence of their order:
// the first table that has a key decides, even when its Arabic text is empty.
class L10nTables {
public:
    using Row = QPair<QString, QString>;
    using Table = QList<Row>;

    static constexpr int kTableCount = 4;

    L10nTables() = default;
    explicit L10nTables(const QList<Table>& tables);

    // The built-in tables from the application's resources (":/l10n/ar_table_1.json" ... 4). A table
    // that is missing or unreadable counts as empty and is named in `problems`.
    static L10nTables fromResources();
    // One table file: a JSON array of [English, Arabic] pairs. Throws std::runtime_error when the text
    // is not such an array.
    static Table parseTable(const QByteArray& json);
    static QString resourcePath(int tableNumber);

    // The Arabic text of the row that decides, or nothing when no table has the key.
    const QString* find(const QString& english) const;
    qsizetype size() const { return _index.size(); }
    const QStringList& problems() const { return _problems; }

private:
    QHash<QString, QString> _index;
    QStringList _problems;
};

} // namespace quorvel
