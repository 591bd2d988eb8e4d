#pragma once

#include <QString>

namespace quorvel {

// Remembers the name of the page on top of the root navigator, which requests send as
// "X-Client-Screen" and error reports as "clientScreen". The navigator tells it about every change;
// a page without a name (or with an empty one) leaves the current name as it is.
class ScreenTracker {
public:
    // Empty until the first named page is shown.
    static QString current();

    // A page was pushed: its name.
    static void didPush(const QString& pushedPage);
    // A page was popped: the name of the page now on top.
    static void didPop(const QString& pageNowOnTop);
    // A page was replaced: the new page's name.
    static void didReplace(const QString& newPage);
    // A page was removed from below the top: nothing changes.
    static void didRemove() {}

    // Forgets the current name (tests).
    static void reset();
};

} // namespace quorvel
