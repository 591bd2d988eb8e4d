#pragma once

#include "core/widgets/page_navigator.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <memory>

namespace quorvel {

class AppRouter;
class ProviderScope;

// The root navigator: shows the router's pages, one for each location on its stack, with the full
// pages that handlers push on top of them. When the router's locations change, the pushed pages go
// and the route pages are made anew from where the stacks part. Every page that comes to the top is
// reported to the current-screen tracker by its page name (a route page's name is its path).
class RouterView : public QStackedWidget, public PageNavigator {
    Q_OBJECT
public:
    // The dynamic property that carries a pushed page's name for the current-screen tracker.
    static constexpr const char* kPageNameProperty = "pageName";

    RouterView(ProviderScope& scope, std::shared_ptr<AppRouter> router, QWidget* parent = nullptr);
    ~RouterView() override;

    // A full page over the current one; the view owns it from then on.
    void push(QWidget* page) override;
    // A pushed page to close, or a location below the current one to go back to.
    bool canPop() const override;
    void pop() override;

    QWidget* top() const { return currentWidget(); }
    // The page of the current location.
    QWidget* routePage() const;
    int pushedCount() const { return int(_pushed.size()); }
    AppRouter& router() const { return *_router; }
    // The scope the navigator's pages are built in; pages pushed from outside a screen use it too.
    ProviderScope& scope() const { return _scope; }

    static QString pageName(const QWidget* page);

Q_SIGNALS:
    void topChanged(QWidget* top);

private:
    struct RoutePage {
        QString path;
        QWidget* page;
    };

    void _sync();
    QWidget* _build(const QString& path);
    void _remove(QWidget* page);
    void _showTop(bool popped);

    ProviderScope& _scope;
    std::shared_ptr<AppRouter> _router;
    QList<RoutePage> _routePages;
    QList<QWidget*> _pushed;
    QPointer<QWidget> _reportedTop;
};

} // namespace quorvel
