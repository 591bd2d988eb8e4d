/*
 * Holds the literal texts in the program's sources and the rows of the translation tables to each
 * other. One test tries the regex scanner on a small sample, one runs it over the .cpp and .h
 * files under src and looks up what it finds, and one parses the table resources and compares the
 * numbered placeholders of key and translation. The last two gather their findings in a list and
 * fail at the end, so a single run reports them together.
 */
#include "core/l10n/l10n.h"
#include "core/l10n/l10n_tables.h"
#include "test_paths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace quorvel;

namespace {
// One key as the running program would hold it, with escapes resolved, and its "file:line" for the
// failure message.
struct Literal {
    QString text;
    QString where;
};

// Resolves escapes in one pass: \n and \t become control characters, other escaped characters
// stand for themselves, so \" gives a quote.
QString unescape(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash in last place has nothing to escape and is kept. The same test keeps s[++i]
        // below inside the string.
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar next = s[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else
            out += next;
    }
    return out;
}

// The English keys handed to the lookup as literals: L10n::t(u"…"_s), L10n::f(QStringLiteral("…"), …)
// and the plain forms. Adjacent literals ("a" "b") are joined as the compiler joins them.
QList<Literal> literalKeys(const QString& source, const QString& file)
{
    // The first piece decides the form; the pieces after it may drop the prefix, as C++ allows.
    static const QRegularExpression call(
        QStringLiteral("L10n::[tf]\\(\\s*(?:QStringLiteral\\(\\s*)?((?:u8?)?\"(?:[^\"\\\\]|\\\\.)*\"(?:\\s*(?"
                       ":u8?)?\"(?:[^\"\\\\]|\\\\.)*\")*)"));
    // Captures what stands between the quotes and drops the prefix. The escape branch keeps \"
    // from ending the literal early.
    static const QRegularExpression piece(QStringLiteral("(?:u8?)?\"((?:[^\"\\\\]|\\\\.)*)\""));

    QList<Literal> found;
    auto it = call.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString text;
        auto parts = piece.globalMatch(m.captured(1));
        // Escapes are resolved piece by piece before joining, as in C++, so an escape cannot reach
        // across the border of two literals.
        while (parts.hasNext())
            text += unescape(parts.next().captured(1));
        const int line = int(source.left(m.capturedStart()).count(u'\n')) + 1;
        found << Literal{text, QStringLiteral("%1:%2").arg(file).arg(line)};
    }
    return found;
}

// Returns a set, so order and repetition do not count: "{1} of {0}, {0}" and "{0} {1}" compare
// equal, and a translation may reorder them.
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\d+\\}"));
    QSet<QString> out;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext())
        out.insert(it.next().captured());
    return out;
}
} // namespace

class L10nKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scannerFindsEveryCallForm()
    {
        // The third call joins two literals across a line break and holds both escape kinds. The
        // fourth passes a variable, so it must yield no key.
        const QString sample =
            QStringLiteral("a = L10n::t(u\"Retry\"_s);\n"
                           "b = L10n::f(QStringLiteral(\"Reference number: {0}\"), {ref});\n"
                           "c = L10n::t(u\"Line one\\n\"\n     \"line \\\"two\\\"\"_s);\n"
                           "d = L10n::t(variable);\n");
        const QList<Literal> keys = literalKeys(sample, QStringLiteral("sample.cpp"));
        QStringList texts;
        for (const Literal& k : keys)
            texts << k.text;
        QCOMPARE(texts, QStringList({QStringLiteral("Retry"), QStringLiteral("Reference number: {0}"),
                                     QStringLiteral("Line one\nline \"two\"")}));
        QCOMPARE(keys.first().where, QStringLiteral("sample.cpp:1"));
    }

    void everyLiteralKeyInTheCodeHasATableRow()
    {
        const L10nTables& tables = L10n::tables();
        // Tables with problems would make the lookups below misleading, so their own report comes
        // first.
        QVERIFY2(tables.problems().isEmpty(), qPrintable(tables.problems().join(u'\n')));
        QStringList missing;
        const QString root = testing::testPath("SOURCE_DIR");
        QDirIterator files(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The extra 1 drops the slash after the root: with root "/r", "/r/src/a.cpp" becomes
            // "src/a.cpp".
            const QString rel = path.mid(root.size() + 1);
            for (const Literal& key : literalKeys(QString::fromUtf8(file.readAll()), rel)) {
                if (!tables.find(key.text))
                    missing << QStringLiteral("%1: \"%2\"").arg(key.where, key.text);
            }
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("Texts with no Arabic row:\n") + missing.join(u'\n')));
    }

    void everyTranslationKeepsItsPlaceholders()
    {
        QStringList broken;
        for (int n = 1; n <= L10nTables::kTableCount; ++n) {
            QFile file(L10nTables::resourcePath(n));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const L10nTables::Table table = L10nTables::parseTable(file.readAll());
            // With no rows the loop below would pass without having compared anything.
            QVERIFY(!table.isEmpty());
            for (const L10nTables::Row& row : table) {
                QSet<QString> expected = placeholders(row.first);
                QSet<QString> given = placeholders(row.second);
                // The forms for one and two name their count in words ("جلستان"); each form row has
                // the row of the text it is a form of.
                const qsizetype form = row.first.lastIndexOf(QStringLiteral(" #"));
                // No " #" gives -1 and marks a main row. Otherwise the last one splits the key:
                // "{0} items #two" has base "{0} items" and suffix " #two".
                if (form >= 0) {
                    const QString suffix = row.first.mid(form);
                    const QString base = row.first.left(form);
                    if (suffix != QStringLiteral(" #one") && suffix != QStringLiteral(" #two") &&
                        suffix != QStringLiteral(" #few"))
                        broken << QStringLiteral("table %1: unknown form \"%2\"").arg(n).arg(row.first);
                    // The base is looked up in the loaded tables as a whole, not just in the one
                    // being parsed.
                    if (!L10n::tables().find(base))
                        broken << QStringLiteral("table %1: \"%2\" has no main row").arg(n).arg(row.first);
                    // Dropping {0} from both sides lets these forms keep the number or spell it
                    // out, while {1} and higher must still match. A #few form is compared in full.
                    if (suffix != QStringLiteral(" #few")) {
                        expected.remove(QStringLiteral("{0}"));
                        given.remove(QStringLiteral("{0}"));
                    }
                }
                // A row with an empty translation has no placeholders to hold against the key, so
                // it is passed over.
                if (!row.second.isEmpty() && expected != given)
                    broken << QStringLiteral("table %1: \"%2\" -> \"%3\"").arg(n).arg(row.first, row.second);
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(L10nKeysTest)
#include "tst_l10n_keys.moc"
