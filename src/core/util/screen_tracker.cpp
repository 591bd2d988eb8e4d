#include "core/util/screen_tracker.h"

namespace quorvel {

namespace {

QString g_current;

void record(const QString& name)
{
    if (!name.isEmpty())
        g_current = name;
}

} // namespace

QString ScreenTracker::current()
{
    return g_current;
}

void ScreenTracker::didPush(const QString& pushedPage)
{
    record(pushedPage);
}

void ScreenTracker::didPop(const QString& pageNowOnTop)
{
    record(pageNowOnTop);
}

void ScreenTracker::didReplace(const QString& newPage)
{
    record(newPage);
}

void ScreenTracker::reset()
{
    g_current.clear();
}

} // namespace quorvel
