#pragma once

#include <QList>
#include <QString>

namespace quorvel {

// One run of a search snippet's text: plain, or a word the search matched.
struct DocSnippetSeg {
    QString text;
    bool highlighted = false;

    bool operator==(const DocSnippetSeg&) const = default;
};

// The text of a snippet the server marked up with <mark> around the matched words, as runs of plain
// and highlighted text. The markup is only ever read, never shown: every other tag is dropped and the
// few entities a server writes are decoded afterwards, so text that was encoded markup stays visible
// as text.
QList<DocSnippetSeg> snippetSegments(const QString& snippetHtml);

} // namespace quorvel
