#include "core/platform/after_first_frame.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <utility>
#include <vector>

namespace quorvel::afterFirstFrame {

namespace {
bool g_held = false;
// Which hold the pending limit belongs to: a limit armed by an earlier hold releases nothing.
int g_holdGeneration = 0;
std::vector<std::function<void()>> g_waiting;

// Suspends the awaiting coroutine until release(), among the other held work in its order.
struct Released {
    bool await_ready() const noexcept { return !g_held; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        g_waiting.push_back([waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

void hold()
{
    g_held = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    const int generation = ++g_holdGeneration;
    // The second counts from the event loop's next turn: building the first page right after holding
    // is not yet waiting for a frame.
    QTimer::singleShot(0, app, [app, generation] {
        QTimer::singleShot(1000, app, [generation] {
            if (generation == g_holdGeneration)
                release();
        });
    });
}

void release()
{
    if (!g_held)
        return;
    g_held = false;
    // Work that waited may itself ask for more work: that runs at once, as nothing holds it any more.
    for (std::function<void()>& work : std::exchange(g_waiting, {}))
        work();
}

void run(std::function<void()> work)
{
    if (g_held)
        g_waiting.push_back(std::move(work));
    else
        work();
}

QCoro::Task<> reached()
{
    co_await Released{};
}

} // namespace quorvel::afterFirstFrame
