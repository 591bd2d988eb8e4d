#pragma once

#include "core/pdf/pdf_search_hit.h"
#include "core/widgets/pdf_viewer_params.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace quorvel {

class Clock;
class ClockTimer;
class PdfViewerController;

// Text search over the document of a viewer: a search starts once typing pauses, runs over every page
// in the PDF worker without regard to case, and moves the viewer to the first match. The matches are
// highlighted by the painter the viewer is given; the current one stands out. Pages count from 0 in the
// matches, as the engine gives them.
class PdfTextSearcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTypingPause{300};

    explicit PdfTextSearcher(PdfViewerController* controller, Clock* clock = nullptr,
                             QObject* parent = nullptr);
    ~PdfTextSearcher() override;

    // Searches for `text` once no other call came for the typing pause; an empty text resets.
    void startTextSearch(const QString& text);
    // Removes the matches and drops any search still running.
    void resetTextSearch();
    // Move to the next or previous match, going round at either end.
    void goToNextMatch();
    void goToPreviousMatch();

    const QList<PdfSearchHit>& matches() const { return _matches; }
    int matchCount() const { return int(_matches.size()); }
    // The current match, -1 while there is none.
    int currentIndex() const { return _current; }
    // The text of the last search that ran.
    const QString& query() const { return _query; }
    bool isSearching() const { return _running; }

    // Paints the matches of a page: every match lightly, the current one stronger. Safe to keep after
    // the searcher is gone (it then paints nothing).
    PdfViewerParams::PagePaint matchPainter() const;

Q_SIGNALS:
    // The matches, the current match or the running state changed.
    void changed();

private:
    QCoro::Task<> _run(QString text, int ticket);
    void _show();
    void _paint(QPainter& painter, int page, const QRectF& pageRect, double scale) const;

    QPointer<PdfViewerController> _controller;
    ClockTimer* _pause;
    QString _pending;
    QString _query;
    QList<PdfSearchHit> _matches;
    int _current = -1;
    bool _running = false;
    int _ticket = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
