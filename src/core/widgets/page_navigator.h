#pragma once

class QWidget;

namespace quorvel {

// A stack of full pages, as the application's navigators keep them. Widgets find the navigator that
// holds them with of(): the nearest ancestor that implements this interface.
class PageNavigator {
public:
    virtual ~PageNavigator() = default;

    // Shows `page` over the current one; the navigator owns it from then on.
    virtual void push(QWidget* page) = 0;
    // Whether there is a page below the current one to go back to.
    virtual bool canPop() const = 0;
    // Closes the current page.
    virtual void pop() = 0;

    // The navigator holding `context`, or null.
    static PageNavigator* of(const QWidget* context);
    // Closes the page that holds `context` when its navigator can go back; otherwise does nothing.
    static void maybePop(const QWidget* context);
};

} // namespace quorvel
