#pragma once

#include <glib-object.h>

#include <memory>
#include <mutex>

namespace quorvel {

// How GStreamer's threads reach an object of ours that the interface thread may delete at any time.
// Signal handlers get a share of the guard, not the object: while a handler works with the object the
// object cannot go, and once the object has released the guard, handlers still on their way (GLib lets
// an emission that has begun finish after its handler was disconnected) find nothing. The lock is
// recursive, as a handler's work may emit another guarded signal on the same thread.
template <class T> class ThreadGuard {
public:
    explicit ThreadGuard(T* target) : _target(target) {}

    // Runs `work(target)` unless the target has released the guard.
    template <class F> void with(F&& work)
    {
        std::lock_guard lock(_mutex);
        if (_target)
            work(_target);
    }

    // From the target, before it goes: waits for handlers at work, and turns later ones away.
    void release()
    {
        std::lock_guard lock(_mutex);
        _target = nullptr;
    }

    // Connects `handler` to `signal` of `instance`; the handler's data is a share of `guard`, which
    // `of` reads back, held until the handler is disconnected and no emission uses it any more.
    static gulong connect(gpointer instance, const char* signal, GCallback handler,
                          const std::shared_ptr<ThreadGuard>& guard)
    {
        return g_signal_connect_data(instance, signal, handler, new std::shared_ptr<ThreadGuard>(guard),
                                     &ThreadGuard::_freeShare, GConnectFlags(0));
    }
    static ThreadGuard& of(void* data) { return **static_cast<std::shared_ptr<ThreadGuard>*>(data); }

private:
    static void _freeShare(gpointer data, GClosure*)
    {
        delete static_cast<std::shared_ptr<ThreadGuard>*>(data);
    }

    std::recursive_mutex _mutex;
    T* _target;
};

} // namespace quorvel
