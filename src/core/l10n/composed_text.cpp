/*
 * Wraps pieces of display text in Unicode isolates and formats dates, so that mixed Arabic and
 * English text keeps its order. embed chooses by the current language and the piece's letters
 * whether to isolate, and join applies it to each part. The date overloads share one fixed locale
 * and isolate only in Arabic.
 */
#include "core/l10n/composed_text.h"

#include "core/l10n/current_language.h"

#include <QLocale>

namespace quorvel {

namespace {

constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

bool isRightToLeftLetter(QChar::Direction direction)
{
    // Unicode gives Hebrew letters and Arabic letters separate classes, so both have to be tested.
    return direction == QChar::DirR || direction == QChar::DirAL;
}

bool isLeftToRightLetter(QChar::Direction direction)
{
    return direction == QChar::DirL;
}

// Whether a letter of `text` has a direction `predicate` accepts, by code point (so that letters
// outside the basic plane count too).
template <typename Predicate> bool anyLetter(const QString& text, Predicate predicate)
{
    for (const char32_t codePoint : text.toUcs4())
        if (predicate(QChar::direction(codePoint)))
            return true;
    return false;
}

const QLocale& dateLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString shownDate(const QString& text)
{
    return CurrentLanguage::arabic() ? ComposedText::isolate(text) : text;
}

} // namespace

QString ComposedText::isolate(const QString& text)
{
    // Without this an empty piece would become two invisible characters and no longer test as
    // empty.
    if (text.isEmpty())
        return text;
    return kFirstStrongIsolate + text + kPopDirectionalIsolate;
}

QString ComposedText::embed(const QString& piece)
{
    return CurrentLanguage::arabic() || hasRightToLeft(piece) ? isolate(piece) : piece;
}

QString ComposedText::join(const QStringList& parts, const QString& separator)
{
    QStringList shown;
    shown.reserve(parts.size());
    // Empty parts are kept, so "A" and "" joined with ", " give "A, ".
    for (const QString& part : parts)
        shown.append(embed(part));
    return shown.join(separator);
}

QString ComposedText::date(const QDateTime& time, const QString& pattern)
{
    if (!time.isValid())
        return {};
    return shownDate(dateLocale().toString(time.toLocalTime(), pattern));
}

QString ComposedText::date(QDate day, const QString& pattern)
{
    if (!day.isValid())
        return {};
    return shownDate(dateLocale().toString(day, pattern));
}

bool ComposedText::hasRightToLeft(const QString& text)
{
    return anyLetter(text, isRightToLeftLetter);
}

Qt::LayoutDirection ComposedText::directionOf(const QString& text, Qt::LayoutDirection base)
{
    // In a right-to-left base "Hello" turns left to right, while "123" or text mixing both kinds
    // of letter keeps the base.
    if (base == Qt::RightToLeft)
        return !hasRightToLeft(text) && anyLetter(text, isLeftToRightLetter) ? Qt::LeftToRight : base;
    return !anyLetter(text, isLeftToRightLetter) && hasRightToLeft(text) ? Qt::RightToLeft : base;
}

} // namespace quorvel
