/*
 * Splits a snippet's HTML into plain-text segments, each marked as highlighted or not. The raw
 * HTML is cut at its mark elements first and each piece is cleaned afterwards, since cleaning
 * removes the very tags that the cut relies on.
 */
#include "features/documents/search/doc_snippet.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Seven replacements in this order: "&amp;" goes first, so "&amp;lt;" ends as "<".
QString decode(QString text)
{
    // Array order is replacement order. "&amp;nbsp;" ends as the text "&nbsp;", because the pass
    // for that entity is already over.
    static const std::pair<QString, QString> kEntities[] = {
        {u"&nbsp;"_s, u" "_s},  {u"&amp;"_s, u"&"_s}, {u"&lt;"_s, u"<"_s},   {u"&gt;"_s, u">"_s},
        {u"&quot;"_s, u"\""_s}, {u"&#39;"_s, u"'"_s}, {u"&#x27;"_s, u"'"_s},
    };
    for (const auto& [entity, character] : kEntities)
        text.replace(entity, character);
    return text;
}

// Tags out first, then entities, so that an encoded tag is never taken for one.
QString clean(const QString& html)
{
    static const QRegularExpression tag(u"<[^>]*>"_s);
    QString text = html;
    return decode(text.remove(tag));
}

void appendIfAny(QList<DocSnippetSeg>& segments, const QString& html, bool highlighted)
{
    if (html.isEmpty())
        return;
    // The second emptiness check is needed because a piece made only of tags cleans to nothing.
    const QString text = clean(html);
    if (!text.isEmpty())
        segments.append({text, highlighted});
}

} // namespace

QList<DocSnippetSeg> snippetSegments(const QString& snippetHtml)
{
    QList<DocSnippetSeg> segments;
    if (snippetHtml.isEmpty())
        return segments;
    // The lazy group stops at the nearest closing tag, so two highlights do not merge into one;
    // the dot option lets a highlight span line breaks.
    static const QRegularExpression mark(u"<mark[^>]*>(.*?)</mark>"_s,
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    qsizetype at = 0;
    for (auto it = mark.globalMatch(snippetHtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // For "a ", a highlighted "b" and then " c", this adds the plain "a ", the next call adds
        // "b", and " c" is left for the call after the loop.
        appendIfAny(segments, snippetHtml.mid(at, m.capturedStart() - at), false);
        appendIfAny(segments, m.captured(1), true);
        at = m.capturedEnd();
    }
    appendIfAny(segments, snippetHtml.mid(at), false);
    if (segments.isEmpty())
        appendIfAny(segments, snippetHtml, false);
    return segments;
}

} // namespace quorvel
