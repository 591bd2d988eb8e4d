/*
 * Answers text searches from a list of passages held in memory, and builds PDF packs from the same
 * list. The constructor loads the passages, then registers the search route and one pack route for
 * each meeting named in them. A search scans the whole list in index order, and a pack picks out
 * its meeting's passages by page number, so a hit's pageNo matches the page that carries its text.
 */
#include "demo_search.h"

#include "demo_meetings.h"
#include "demo_server.h"
#include "org_server/test_org_server.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kDefaultTake = 60;
constexpr int kLineLength = 78;

// The passage as HTML with every occurrence of the term (any letter case) in a mark element.
QString markedSnippet(const QString& text, const QString& term)
{
    // The term must not be empty, or the search position would never move on; _search turns such a
    // term away beforehand. Each piece is escaped on its own, so characters such as angle brackets
    // in the passage cannot turn into markup.
    QString html;
    qsizetype at = 0;
    for (qsizetype found = text.indexOf(term, 0, Qt::CaseInsensitive); found >= 0;
         found = text.indexOf(term, at, Qt::CaseInsensitive)) {
        html += text.mid(at, found - at).toHtmlEscaped();
        html += u"<mark>"_s + text.mid(found, term.size()).toHtmlEscaped() + u"</mark>"_s;
        at = found + term.size();
    }
    return html + text.mid(at).toHtmlEscaped();
}

// The text cut into lines of at most kLineLength characters at blanks.
QStringList wrapped(const QString& text)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // After 70 characters a word of 7 still fits (70 + 1 + 7 = 78), while one of 8 starts a
        // new line. A word longer than the limit stays whole on its own line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > kLineLength) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? QString() : u" "_s) + word;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

} // namespace

DemoSearch::DemoSearch(const QDir& data, TestOrgServer& server)
{
    // A data folder without a search index searches nothing.
    const QString index = data.filePath(u"search/index.json"_s);
    const QJsonArray passages =
        QFileInfo::exists(index) ? readDemoJson(index).object().value(u"passages"_s).toArray() : QJsonArray();
    QSet<QString> meetings;
    for (const QJsonValue& p : passages) {
        _passages.append(p.toObject());
        meetings.insert(p[u"meetingId"_s].toString());
    }
    const auto bearer = TestOrgServer::Auth::Bearer;
    server.route(
        "GET", u"/api/search"_s, [this](const RecordedRequest& r) { return _search(r); }, bearer);
    // An exact path wins over the pack reader's pattern, so only these meetings get a searchable pack.
    for (const QString& id : meetings)
        server.route(
            "GET", u"/api/meetings/"_s + id + u"/pack/review-pdf"_s,
            [this, id](const RecordedRequest&) { return _pack(id); }, bearer);
}

TestResponse DemoSearch::_search(const RecordedRequest& r) const
{
    const QString term = r.queryValue(u"q"_s).trimmed();
    bool ok = false;
    int take = r.queryValue(u"take"_s).toInt(&ok);
    // Zero, negative values and text that is no number all get the default.
    if (!ok || take <= 0)
        take = kDefaultTake;
    QJsonArray items;
    int count = 0;
    for (const QJsonObject& p : _passages) {
        const QString text = p.value(u"text"_s).toString();
        if (term.isEmpty() || !text.contains(term, Qt::CaseInsensitive))
            continue;
        ++count;
        // Hits past the limit are still counted: 75 hits with a take of 60 give 60 items, a count
        // of 75 and truncated set.
        if (items.size() >= take)
            continue;
        // The score follows index order, not relevance: 1.0 for the first item, 0.99 for the
        // second.
        items.append(QJsonObject{
            {u"meetingId"_s, p.value(u"meetingId"_s)},
            {u"meetingName"_s, p.value(u"meetingName"_s)},
            {u"documentName"_s, p.value(u"documentName"_s)},
            {u"sourceKind"_s, p.value(u"sourceKind"_s)},
            {u"pageNo"_s, p.value(u"pageNo"_s)},
            {u"sessionDayId"_s, QString()},
            {u"isPagePackMerged"_s, true},
            {u"score"_s, 1.0 - items.size() / 100.0},
            {u"snippetHtml"_s, markedSnippet(text, term)},
        });
    }
    return TestResponse::json(QJsonObject{{u"query"_s, term},
                                          {u"count"_s, count},
                                          {u"truncated"_s, count > items.size()},
                                          {u"items"_s, items}});
}

TestResponse DemoSearch::_pack(const QString& meetingId) const
{
    // Page n carries the passage indexed for page n of this meeting's pack.
    QList<DemoPdfPage> pages;
    QList<QStringList> bodies;
    for (const QJsonObject& p : _passages) {
        if (p.value(u"meetingId"_s).toString() != meetingId)
            continue;
        const int page = p.value(u"pageNo"_s).toInt();
        // A missing or non-numeric pageNo reads as 0, which would make the index below negative.
        if (page < 1)
            continue;
        // Both lists grow together, as one index serves both. If page 3 comes first, pages 1 and 2
        // are added with no heading or text and stay so unless their own passages follow. A second
        // passage for a page replaces the first.
        while (pages.size() < page) {
            pages.append({QString(), p.value(u"meetingName"_s).toString(), QString()});
            bodies.append(QStringList());
        }
        pages[page - 1].heading = p.value(u"documentName"_s).toString();
        bodies[page - 1] = wrapped(p.value(u"text"_s).toString());
    }
    // The page total is known only once all passages are placed.
    for (qsizetype i = 0; i < pages.size(); ++i)
        pages[i].footer = u"Merged review pack  -  page %1 of %2"_s.arg(i + 1).arg(pages.size());
    return TestResponse::bytes(demoPdf(pages, bodies), "application/pdf");
}

} // namespace quorvel
