#pragma once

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
class HomeShell : public QWidget {
    Q_OBJECT
public:
    explicit HomeShell(ProviderScope& scope, QWidget* parent = nullptr);
    ~HomeShell() override;

    int selectedSection() const { return _section; }
    // The key of the side screen open in the content area; empty when none.
    QString openSideScreen() const { return _sideKey; }
    bool isWideLayout() const { return _wide; }
    // The content area's navigator; null in the narrow layout.
    ContentNavigator* contentNavigator() const;
    HomeDrawer* drawer() const;
    SideNav* sideNav() const;

    // Shows a section: in the wide layout its page becomes the content area's only page.
    void goTab(int section);
    // Opens a side screen over the section's page in the content area (replacing another side screen).
    void goScreen(const QString& key);
    // Pushes a side screen's page as a full page above the shell.
    void pushFullPage(const QString& key);
    void openDrawer();
    // Asks before signing out.
    void confirmSignOut();
    void signOutNow();
    void openCompanySwitcher();
    void startPageGuide();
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
