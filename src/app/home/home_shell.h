#pragma once

#include "app/home/home_shell_host.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QStackedWidget;

namespace quorvel {

class ContentNavigator;
class HomeDrawer;
class ProviderScope;
class SideNav;

// The signed-in member's main screen, the page of "/". Windows at least 600 wide get a side
// navigation beside a content area with its own navigator, in which side screens open over the
// section's page; narrower windows get an app bar, a bottom bar of the five sections and a drawer,
// and side screens open as full pages above the shell. The section survives a change of layout; a
// side screen does not.
//
// While it exists it keeps the meeting-notification client and the settings refresh alive, and it
// sits inside the incoming-call listener.
class HomeShell : public HomeShellHost {
    Q_OBJECT
public:
    explicit HomeShell(ProviderScope& scope, QWidget* parent = nullptr);
    ~HomeShell() override;

    int selectedSection() const override { return _section; }
    QString openSideScreen() const override { return _sideKey; }
    bool isWideLayout() const { return _wide; }
    // The content area's navigator; null in the narrow layout.
    ContentNavigator* contentNavigator() const;
    HomeDrawer* drawer() const;
    SideNav* sideNav() const;

    void goTab(int section) override;
    void goScreen(const QString& key) override;
    void pushFullPage(const QString& key) override;
    void openDrawer() override;
    void confirmSignOut() override;
    void signOutNow() override;
    void openCompanySwitcher() override;
    void startPageGuide() override;
    // A back request: closes the page on top of the content area when there is one. False when the
    // request belongs to the navigator that holds the shell.
    bool handleBack();

    // Any width: below 600 the shell turns narrow rather than holding the window wide.
    QSize minimumSizeHint() const override { return {0, 0}; }

Q_SIGNALS:
    // The selection, the open side screen or the layout changed.
    void navigationChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _build();
    QWidget* _buildWide();
    QWidget* _buildNarrow();
    QWidget* _tabView(int section);
    QWidget* _withFloatingButtons(QWidget* page);
    void _onContentDepth(int depth);
    void _refresh();
    QWidget* _bottomBar();

    ProviderScope& _scope;
    int _section = 0;
    QString _sideKey;
    int _contentDepth = 1;
    bool _wide = false;
    bool _built = false;
    QWidget* _listener;
    QPointer<QWidget> _frame;
    QPointer<ContentNavigator> _content;
    QPointer<HomeDrawer> _drawer;
    QPointer<SideNav> _sideNav;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
