#include "features/reviewpack/ui/pack_paging.h"

#include "core/diag/diag.h"
#include "core/errors/user_error_message.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/int_notifier.h"
#include "features/live/live_providers.h"
#include "features/reviewpack/review_pack_params.h"
#include "features/reviewpack/ui/pack_page_view.h"

#include <QTimer>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

PackPaging::PackPaging(ProviderScope& scope, const ReviewPackParams& params, PackPageView* pageView,
                       Clock* clock, std::function<QString()> documentId, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _params(params)
    , _pageView(pageView)
    , _clock(clock)
    , _documentId(std::move(documentId))
{
    connect(_pageView, &PackPageView::pageChanged, this, &PackPaging::_onPageChanged);
    // A jump that came to rest elsewhere (interrupted, or on a shorter reloaded pack) leaves no target
    // that would swallow the next page change.
    connect(_pageView, &PackPageView::settled, this, [this] { _silentTarget.reset(); });
    _syncDebounce = _clock->createTimer(this);
    _syncDebounce->setSingleShot(true);
    connect(_syncDebounce, &ClockTimer::timeout, this, &PackPaging::_sendPage);
    if (_params.followPage)
        connect(_params.followPage, &IntNotifier::changed, this, &PackPaging::_onFollowChanged);
    if (_params.reFollowSignal)
        connect(_params.reFollowSignal, &IntNotifier::changed, this, &PackPaging::_reFollow);
    if (_params.goToPageSignal)
        connect(_params.goToPageSignal, &IntNotifier::changed, this, &PackPaging::_onGoToPage);
}

bool PackPaging::navLocked() const
{
    return !_params.isController && _params.followPage;
}

void PackPaging::jumpTo(int page, bool silent)
{
    if (page < 1 || page > _pageCount || page == _page)
        return;
    // Another jump replaces any target still pending, so a jump that never landed cannot swallow the
    // next page change.
    _silentTarget = silent ? std::optional<int>(page) : std::nullopt;
    _pageView->animateTo(page);
}

void PackPaging::goToPage(int page)
{
    if (_pageCount > 0 && (page < 1 || page > _pageCount))
        return;
    jumpTo(page, false);
}

void PackPaging::stepPage(int delta)
{
    if (navLocked() || _pageCount <= 0)
        return;
    jumpTo(_page + delta);
}

void PackPaging::followLink(int page)
{
    if (page > 0 && !navLocked())
        jumpTo(page, false);
}

void PackPaging::setPageCount(int pageCount)
{
    _pageCount = pageCount;
    if (_pageCount > 0 && _pageCount < _page)
        _page = 1;
    _silentTarget.reset();
}

void PackPaging::_onPageChanged(int page)
{
    _page = page;
    Q_EMIT pageShown(page);
    const bool following = !_params.isController && _params.followPage;
    if (!_params.isController && !following)
        return;
    if (_silentTarget) {
        if (page == *_silentTarget)
            _silentTarget.reset();
        return;
    }
    if (_params.isController) {
        _syncDebounce->start(kSyncDebounce);
        return;
    }
    if (_following) {
        _following = false;
        Q_EMIT followingChanged();
    }
}

void PackPaging::_sendPage()
{
    // The page shown now, not the one of the change that armed the timer.
    const int page = _page;
    const QString meetingId = _params.meetingId;
    const QString documentId = _documentId();
    const QString sessionDayId = _params.sessionDayId;
    spawn([](std::shared_ptr<LiveRepository> live, QString meetingId, int page, QString documentId,
             QString sessionDayId) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await live->syncPage(meetingId, page, documentId, sessionDayId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            diag(u"live"_s, u"syncPage.FAIL"_s, u"page=%1 err=%2"_s.arg(page).arg(userErrorMessage(failure)));
        else
            diag(u"live"_s, u"syncPage.ok"_s, u"page=%1"_s.arg(page));
    }(_scope.read(liveRepositoryProvider), meetingId, page, documentId, sessionDayId));
}

void PackPaging::_onFollowChanged()
{
    if (_params.isController || !_following)
        return;
    jumpTo(_params.followPage->value().value_or(0), true);
}

void PackPaging::_reFollow()
{
    if (_params.isController)
        return;
    _following = true;
    Q_EMIT followingChanged();
    if (_params.followPage)
        jumpTo(_params.followPage->value().value_or(0), true);
}

void PackPaging::_onGoToPage()
{
    const int page = _params.goToPageSignal->value().value_or(0);
    // A following reader keeps to the presenter's page.
    if (page > 0 && !navLocked())
        jumpTo(page, false);
}

void PackPaging::afterOpen()
{
    if (_params.isController || !_params.followPage)
        return;
    const int page = _params.followPage->value().value_or(0);
    if (page <= 1)
        return;
    // The page view shows the new document after this frame.
    QTimer::singleShot(0, this, [this, page] { jumpTo(page, true); });
}

void PackPaging::wheel(QWheelEvent* event)
{
    if (navLocked() || _pageCount <= 1)
        return;
    // Downwards (towards the user) is forward. A wheel notch is 120 eighths of a degree, which we count
    // as 20 logical pixels, as a touchpad would move.
    const double amount =
        !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() * 20.0 / 120.0;
    if (std::abs(amount) < 1)
        return;
    const qint64 now = _clock->now().toMSecsSinceEpoch();
    if (now - _lastWheelStep < kWheelStep.count())
        return;
    _lastWheelStep = now;
    stepPage(amount > 0 ? 1 : -1);
}

void PackPaging::fling(double speed, bool swipeAllowed)
{
    if (std::abs(speed) < kFlingSpeed || !swipeAllowed)
        return;
    // A downward flick goes back, an upward one forward; not silent, so a driving reader reports it.
    const int target = speed > 0 ? _page - 1 : _page + 1;
    if (target >= 1 && target <= _pageCount) {
        _silentTarget.reset();
        _pageView->animateTo(target);
    }
}

} // namespace quorvel
