/*
 * Turns the numbered JSON resources into one hash from English text to Arabic text. fromResources
 * reads the files in number order, parseTable checks and converts each one, and the constructor
 * merges the rows. A table that fails adds no rows and one line to the problems list, and loading
 * goes on with the next number.
 */
#include "core/l10n/l10n_tables.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

L10nTables::L10nTables(const QList<Table>& tables)
{
    for (const Table& table : tables) {
        for (const Row& row : table) {
            // The earlier row stays: a key's first table (and the first row in it) decides.
            if (!_index.contains(row.first))
                _index.insert(row.first, row.second);
        }
    }
}

QString L10nTables::resourcePath(int tableNumber)
{
    return u":/l10n/ar_table_%1.json"_s.arg(tableNumber);
}

L10nTables::Table L10nTables::parseTable(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("not JSON: " + error.errorString().toStdString());
    if (!doc.isArray())
        throw std::runtime_error("not a JSON array");
    Table table;
    const QJsonArray rows = doc.array();
    table.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // toArray gives an empty array for a value of another type, so such a row fails the size
        // check as well. The message counts from 1: a bad row at i = 0 is reported as "row 1".
        const QJsonArray pair = rows.at(i).toArray();
        if (pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isString())
            throw std::runtime_error("row " + std::to_string(i + 1) + " is not a pair of texts");
        table.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return table;
}

L10nTables L10nTables::fromResources()
{
    QList<Table> tables;
    QStringList problems;
    for (int n = 1; n <= kTableCount; ++n) {
        QFile file(resourcePath(n));
        if (!file.open(QIODevice::ReadOnly)) {
            problems << u"table %1: missing"_s.arg(n);
            tables.append(Table());
            continue;
        }
        try {
            tables.append(parseTable(file.readAll()));
        } catch (const std::exception& e) {
            // One bad row costs the whole table, because parseTable throws before it returns the
            // rows read so far.
            problems << u"table %1: %2"_s.arg(n).arg(QString::fromUtf8(e.what()));
            tables.append(Table());
        }
    }
    L10nTables merged(tables);
    merged._problems = problems;
    return merged;
}

const QString* L10nTables::find(const QString& english) const
{
    // The pointer leads into the index, so it must not outlive this object. A key whose Arabic
    // text is empty gives a pointer to an empty string, not null.
    const auto it = _index.constFind(english);
    return it == _index.constEnd() ? nullptr : &it.value();
}

} // namespace quorvel
