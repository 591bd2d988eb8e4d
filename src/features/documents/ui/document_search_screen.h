#pragma once

#include "core/state/async_value.h"
#include "features/documents/search/doc_search_response.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quorvel {

class AppSearchField;
class AsyncValueWidget;
class KitScrollArea;
class ProviderScope;
class ProviderSubscription;

// Full-text search over the documents of the user's meetings: the hits grouped under their meetings,
// eight to a page, each opening the meeting's merged pack at the page of the match. Opened empty from
// the home shell, or with a query that then runs at once.
class DocumentSearchScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1320;
    static constexpr int kHitsPerPage = 8;

    explicit DocumentSearchScreen(ProviderScope& scope, QString initialQuery = {}, QWidget* parent = nullptr);

    // The trimmed text last searched; empty before the first search.
    const QString& query() const { return _query; }
    // The page of hits asked for, from 0.
    int pageIndex() const { return _page; }
    AppSearchField* field() const { return _field; }
    AsyncValueWidget* results() const { return _body; }

    // Searches the field's text (its search key and the arrow button).
    void run();
    // Shows another page of the hits and scrolls back to their top.
    void goToPage(int page);
    // Opens the merged pack of the hit's meeting at the hit's page.
    void openHit(const DocSearchHit& hit);

private:
    void _watch();
    void _show(const AsyncValue<DocSearchResponse>& value);
    QWidget* _scrolling(const DocSearchResponse& response);
    QWidget* _results(const DocSearchResponse& response);
    QWidget* _meetingHeader(const DocSearchHit& hit, int count, QWidget* parent);
    QWidget* _hitCard(const DocSearchHit& hit, QWidget* parent);
    QWidget* _pager(int shown, int pages, QWidget* parent);

    ProviderScope& _scope;
    QString _query;
    int _page = 0;
    std::optional<DocSearchResponse> _shown;

    AppSearchField* _field;
    QStackedLayout* _views;
    QWidget* _start;
    AsyncValueWidget* _body;
    QPointer<KitScrollArea> _scroll;
    QPointer<ProviderSubscription> _subscription;
};

} // namespace quorvel
