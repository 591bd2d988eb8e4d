#pragma once

#include "core/state/provider_element.h"

#include <QObject>
#include <deque>

class QThread;

namespace quorvel::detail {

// Shared by a container and its children: the queue of providers to recompute or whose listeners are
// due, and the auto-dispose checks that wait for the next event-loop turn.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    void checkThread() const;
    void enter() { ++_depth; }
    void leave();
    void enqueue(ElementBase& element);
    void scheduleDisposeCheck(ElementBase& element);

private:
    void flush();
    void runDisposeChecks();

    QThread* _thread;
    int _depth = 0;
    bool _flushing = false;
    bool _disposeCheckPending = false;
    std::deque<std::weak_ptr<ElementBase>> _queue;
    std::vector<std::weak_ptr<ElementBase>> _disposeCandidates;
    // Receives the queued dispose check; a check still queued when the last container goes is dropped.
    QObject _context;
};

} // namespace quorvel::detail
