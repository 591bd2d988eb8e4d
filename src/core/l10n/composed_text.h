#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorvel {

// Text put together from pieces for display (a name, a number, a code or a date inside a sentence or
// beside others), so that it reads in order in both directions. L10n::f isolates its arguments the
// same way.
class ComposedText {
public:
    // `text` between Unicode's first-strong isolate (U+2068) and pop-directional-isolate (U+2069): it
    // takes its direction from its own first letter and is laid out as one neutral piece of the text
    // around it. Empty text stays empty.
    static QString isolate(const QString& text);
    // A piece set among other text: isolated in Arabic, and in English when it holds right-to-left
    // letters; otherwise as it is.
    static QString embed(const QString& piece);
    // `parts` joined by `separator` (" · ", ", "), each part embedded.
    static QString join(const QStringList& parts, const QString& separator);

    // A date or time in local time, written by `pattern` (QLocale's letters) the one way in both
    // languages: English month and day names and Western digits. In Arabic it comes isolated, so that
    // "15 Dec 2026" does not come apart inside right-to-left text. An invalid value gives "".
    static QString date(const QDateTime& time, const QString& pattern);
    static QString date(QDate day, const QString& pattern);

    // Whether `text` holds a letter written right to left (Arabic, Hebrew, ...).
    static bool hasRightToLeft(const QString& text);
    // The direction to lay `text` out in where the surroundings read in `base`: the other direction
    // when every letter of the text is written that way (an English sentence from the server inside
    // Arabic pages), else `base`. Text without letters keeps `base`.
    static Qt::LayoutDirection directionOf(const QString& text, Qt::LayoutDirection base);
};

} // namespace quorvel
