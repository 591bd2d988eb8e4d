#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QWheelEvent;

namespace quorvel {

class Clock;
class ClockTimer;
class PackPageView;
class ProviderScope;
struct ReviewPackParams;

// The pack reader's paging: the page shown, jumps of the user's and the reader's own, the page a driving
// reader reports in a live meeting, the presenter's page a reader that does not drive follows, and page
// turns by wheel and flick.
class PackPaging : public QObject {
    Q_OBJECT
public:
    // How long the page must stay before a driving reader reports it.
    static constexpr std::chrono::milliseconds kSyncDebounce{350};
    // The least time between two page turns of the mouse wheel; notches in between are dropped.
    static constexpr std::chrono::milliseconds kWheelStep{240};
    // A vertical flick at least this fast (logical pixels per second) turns the page.
    static constexpr double kFlingSpeed = 40;

    // `params` are the reader's; `documentId` gives the opened document's id for the page report.
    PackPaging(ProviderScope& scope, const ReviewPackParams& params, PackPageView* pageView, Clock* clock,
               std::function<QString()> documentId, QObject* parent = nullptr);

    int page() const { return _page; }
    int pageCount() const { return _pageCount; }
    // A reader that does not drive keeps to the presenter's page until its user pages away.
    bool isFollowing() const { return _following; }
    // A following reader's navigation is locked to the presenter's.
    bool navLocked() const;

    // Shows `page` when it lies between 1 and the page count. A silent jump is one the page handler
    // neither reports nor counts as the user leaving the presenter's page.
    void jumpTo(int page, bool silent = false);
    // A page from a list (annotations, action items, notes): ignored outside the pack once its length
    // is known.
    void goToPage(int page);
    // Moves one page back or forward; nothing while a following reader's navigation is locked.
    void stepPage(int delta);
    // A link to a page of the pack; a reader that follows the presenter stays on the presenter's page.
    void followLink(int page);
    // A new document of `pageCount` pages: a page beyond it goes back to the first, and a jump heading
    // for a page of the previous document never lands.
    void setPageCount(int pageCount);
    // A document was opened: a following reader goes to the presenter's page.
    void afterOpen();
    // Turns a page per wheel notch at most every kWheelStep.
    void wheel(QWheelEvent* event);
    // A vertical flick turns the page when it is fast enough and the page may be swiped.
    void fling(double speed, bool swipeAllowed);

Q_SIGNALS:
    // The page view came to `page`.
    void pageShown(int page);
    // Following the presenter started or ended.
    void followingChanged();

private:
    void _onPageChanged(int page);
    void _onFollowChanged();
    void _reFollow();
    void _onGoToPage();
    void _sendPage();

    ProviderScope& _scope;
    const ReviewPackParams& _params;
    PackPageView* _pageView;
    Clock* _clock;
    std::function<QString()> _documentId;
    ClockTimer* _syncDebounce;
    int _page = 1;
    int _pageCount = 0;
    bool _following = true;
    std::optional<int> _silentTarget;
    qint64 _lastWheelStep = 0; // ms since the epoch
};

} // namespace quorvel
