#pragma once

#include "core/l10n/app_language.h"

#include <QString>
#include <QVariantList>

namespace quorvel {

class L10nTables;

// The text lookup. Every text a person sees is written in English and passed through `t` (or `f` when
// it has numbered placeholders); in Arabic the English text is the key into the built-in tables.
class L10n {
public:
    // The lookup's current language, true for Arabic. Starts false.
    static bool arabic();
    static AppLanguage language();
    // Makes `language` current for the lookup and for the whole application: Arabic lays every
    // widget out right to left and gives Qt's own dialogs the Arabic locale.
    static void setLanguage(AppLanguage language);

    // The Arabic text of the first table that has `english` as a key, when the language is Arabic and
    // that row's text is not empty; otherwise `english`, isolated in Arabic (ComposedText). Exact keys.
    static QString t(const QString& english);
    // `t`, then "{0}", "{1}", ... replaced in order by the arguments' texts, each ComposedText::embed-ded.
    static QString f(const QString& english, const QVariantList& arguments);
    // Only the filling step of `f`.
    static QString fill(QString text, const QVariantList& arguments);

    // The tables in use, loaded from the resources on first use; tests may put others in place.
    static const L10nTables& tables();
    static void useTables(const L10nTables& tables);
};

} // namespace quorvel
