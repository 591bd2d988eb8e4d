#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvel {

// The writing direction of a message text: the first Hebrew or Arabic letter (U+0590-U+08FF,
// U+FB1D-U+FDFF, U+FE70-U+FEFF) makes it right to left, the first Latin letter (A-Z, a-z,
// U+00C0-U+024F) left to right; digits, punctuation, emoji and other scripts are passed over (a
// surrogate pair counts as one character). A text with neither reads left to right.
Qt::LayoutDirection textDirOf(const QString& text);

// "512 B", "12 KB" (whole kilobytes, halves up), "1.5 MB" (from 1,048,576 bytes, one decimal).
QString fmtSize(qint64 bytes);

// A voice note's length for its player: "Voice" under one second, else "mm:ss" of the seconds rounded
// half away from zero.
QString voiceLabel(std::optional<qint64> durationMs);

// A web or mail address written in a message: where it lies in the text and what it opens.
struct TextLink {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;
};

// The http, https and mailto addresses in `text`, in order. Other schemes are not links; an address
// ends at white space, and closing punctuation right after it is not part of it.
QList<TextLink> findLinks(const QString& text);

} // namespace quorvel
