#include "core/platform/after_first_frame.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>
#include <vector>

namespace quorvel::afterFirstFrame {

namespace {
bool g_held = false;
std::vector<std::function<void()>> g_waiting;
} // namespace

void hold()
{
    if (g_held)
        return;
    g_held = true;
    if (QCoreApplication::instance())
        QTimer::singleShot(1000, QCoreApplication::instance(), &release);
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

} // namespace quorvel::afterFirstFrame
