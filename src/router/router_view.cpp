#include "router/router_view.h"

#include "core/util/screen_tracker.h"
#include "router/app_router.h"
#include "router/not_found_page.h"

namespace quorvel {

RouterView::RouterView(ProviderScope& scope, std::shared_ptr<AppRouter> router, QWidget* parent)
    : QStackedWidget(parent)
    , _scope(scope)
    , _router(std::move(router))
{
    setObjectName(QStringLiteral("rootNavigator"));
    connect(_router.get(), &AppRouter::stackChanged, this, &RouterView::_sync);
    _sync();
}

RouterView::~RouterView()
{
    // The pages go with the stack's children after this: they no longer report to this view.
    for (QWidget* page : std::as_const(_pushed))
        disconnect(page, nullptr, this, nullptr);
}

QString RouterView::pageName(const QWidget* page)
{
    return page ? page->property(kPageNameProperty).toString() : QString();
}

QWidget* RouterView::routePage() const
{
    return _routePages.isEmpty() ? nullptr : _routePages.last().page;
}

void RouterView::push(QWidget* page)
{
    if (!page)
        return;
    _pushed << page;
    // A page that something else deletes (one that closes itself) leaves the stack with it, and the
    // page below it shows again.
    connect(page, &QObject::destroyed, this, [this, page] {
        if (_pushed.removeOne(page))
            _showTop(true);
    });
    addWidget(page);
    _showTop(false);
}

bool RouterView::canPop() const
{
    return !_pushed.isEmpty() || _router->canPop();
}

void RouterView::pop()
{
    if (!_pushed.isEmpty()) {
        _remove(_pushed.takeLast());
        _showTop(true);
        return;
    }
    // The router tells this view through its stack change.
    _router->pop();
}

void RouterView::_sync()
{
    const QStringList wanted = _router->stack();
    const bool popped = wanted.size() < _routePages.size() && _pushed.isEmpty();
    // Pages pushed over a location belong to it: they go whenever the locations change.
    for (QWidget* page : std::exchange(_pushed, {}))
        _remove(page);
    qsizetype keep = 0;
    while (keep < _routePages.size() && keep < wanted.size() && _routePages[keep].path == wanted[keep])
        ++keep;
    while (_routePages.size() > keep)
        _remove(_routePages.takeLast().page);
    for (qsizetype i = keep; i < wanted.size(); ++i) {
        QWidget* page = _build(wanted[i]);
        _routePages << RoutePage{wanted[i], page};
        addWidget(page);
    }
    _showTop(popped);
}

QWidget* RouterView::_build(const QString& path)
{
    const AppRoute* route = _router->routeFor(path);
    QWidget* page = route ? route->build(_scope) : new NotFoundPage(path);
    page->setProperty(kPageNameProperty, path);
    return page;
}

void RouterView::_remove(QWidget* page)
{
    // It goes later, perhaps with this view: from now on it no longer reports to the view.
    disconnect(page, nullptr, this, nullptr);
    removeWidget(page);
    page->hide();
    page->deleteLater();
}

void RouterView::_showTop(bool popped)
{
    QWidget* page = !_pushed.isEmpty() ? _pushed.last() : routePage();
    // The stack makes its first page current by itself, so what was last reported decides.
    if (!page || page == _reportedTop)
        return;
    _reportedTop = page;
    setCurrentWidget(page);
    if (popped)
        ScreenTracker::didPop(pageName(page));
    else
        ScreenTracker::didPush(pageName(page));
    Q_EMIT topChanged(page);
}

} // namespace quorvel
