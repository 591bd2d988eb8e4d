#pragma once

#include <QPointer>

class QWidget;

namespace quorvel {

class RouterView;

// Reaches the root navigator from code without a screen: handlers push full pages on it and dialogs
// take it as their parent. Empty until the root state has made its navigator, and again once that is
// gone.
class RootNavigatorKey {
public:
    RouterView* currentState() const { return _navigator.data(); }
    // The widget dialogs open over, or null.
    QWidget* currentContext() const;

    void attach(RouterView* navigator);

private:
    QPointer<RouterView> _navigator;
};

extern RootNavigatorKey rootNavigatorKey;

} // namespace quorvel
