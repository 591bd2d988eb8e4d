/*
 * Prepares message content for display: the reading direction of a text, labels for file sizes and
 * voice lengths, and the addresses a text contains. The functions are independent of each other,
 * and the only thing kept between calls is one compiled pattern. Positions count UTF-16 units, as
 * QString does, so a found link can be cut out of the same text directly.
 */
#include "features/messaging/chat_text.h"

#include "core/l10n/l10n.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool isRightToLeft(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool isLeftToRight(char32_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c <= 0x024F);
}

QString twoDigits(qint64 n)
{
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

Qt::LayoutDirection textDirOf(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A high surrogate without its partner stays a lone unit, matches neither range and is
        // passed over.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isRightToLeft(c))
            return Qt::RightToLeft;
        if (isLeftToRight(c))
            return Qt::LeftToRight;
    }
    return Qt::LeftToRight;
}

QString fmtSize(qint64 bytes)
{
    constexpr qint64 kKilo = 1024;
    constexpr qint64 kMega = 1024 * 1024;
    if (bytes < kKilo)
        return QString::number(bytes) + u" B"_s;
    if (bytes >= kMega)
        return QString::number(double(bytes) / kMega, 'f', 1) + u" MB"_s;
    // 1,536 bytes are 1.5 KB and become "2 KB".
    return QString::number(std::llround(double(bytes) / kKilo)) + u" KB"_s;
}

QString voiceLabel(std::optional<qint64> durationMs)
{
    const qint64 seconds = std::llround(double(durationMs.value_or(0)) / 1000.0);
    // A missing length counts as 0 and ends here; 500 ms rounds to 1 and gives "00:01".
    if (seconds < 1)
        return L10n::t(u"Voice"_s);
    // Minutes are not split into hours: 3,600,000 ms give "60:00".
    return twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60);
}

QList<TextLink> findLinks(const QString& text)
{
    // The lookbehind keeps a scheme from matching inside a longer word or right after a slash.
    static const QRegularExpression address(uR"((?<![\w/])(?:https?://|mailto:)[^\s<>"]+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    QList<TextLink> links;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString written = m.captured();
        // A sentence's own punctuation after an address is not part of it.
        while (!written.isEmpty() && u".,;:!?)]}'’”"_s.contains(written.back()))
            written.chop(1);
        const QUrl url(written, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != u"mailto"_s && url.host().isEmpty()) ||
            (scheme == u"mailto"_s && url.path().isEmpty()))
            continue;
        // The length is that of the trimmed text, so the dropped punctuation stays outside the
        // link.
        links.append({m.capturedStart(), written.size(), url});
    }
    return links;
}

} // namespace quorvel
