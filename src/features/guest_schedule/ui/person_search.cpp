/*
 * Debounces typed text through a single-shot timer; its timeout starts _run, which publishes the
 * results and the searching flag through changed().
 */
#include "features/guest_schedule/ui/person_search.h"

#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/guest_schedule/ui/schedule_rules.h"

#include <QPointer>

namespace quorvel {

PersonSearch::PersonSearch(Ask ask, int limit, Clock& clock, QObject* parent)
    : QObject(parent)
    , _ask(std::move(ask))
    , _limit(limit)
    , _timer(clock.createTimer(this))
{
    _timer->setSingleShot(true);
    connect(_timer, &ClockTimer::timeout, this, [this] { spawn(_run()); });
}

void PersonSearch::setText(const QString& text)
{
    _text = text;
    _timer->stop();
    _timer->start(schedule_rules::kSearchPause);
}

QCoro::Task<> PersonSearch::_run()
{
    const QString query = _text.trimmed();
    // Counted for an empty query too, so an answer still on its way cannot refill the emptied
    // list.
    const int ask = ++_asked;
    if (query.isEmpty()) {
        _results.clear();
        _searching = false;
        Q_EMIT changed();
        co_return;
    }
    _searching = true;
    Q_EMIT changed();
    const QPointer<PersonSearch> self(this);
    QList<ChatContact> found;
    try {
        found = co_await _ask(query, _limit);
    } catch (...) {
        // A failed search finds nobody.
    }
    // If search 2 starts while search 1 is out, answer 1 finds _asked at 2 and leaves _searching
    // alone, as it now belongs to search 2.
    if (!self || ask != _asked)
        co_return;
    _results = found;
    _searching = false;
    Q_EMIT changed();
}

} // namespace quorvel
