/*
 * Holds the root view in a QPointer, which turns null by itself when that view is destroyed.
 */
#include "router/root_navigator_key.h"

#include "router/router_view.h"

namespace quorvel {

RootNavigatorKey rootNavigatorKey;

QWidget* RootNavigatorKey::currentContext() const
{
    return _navigator.data();
}

void RootNavigatorKey::attach(RouterView* navigator)
{
    _navigator = navigator;
}

} // namespace quorvel
