#pragma once

#include <QString>
#include <QWidget>

namespace quorvel {

// What the shell's bars, drawer and side navigation ask of the shell that holds them: the selection and
// the moves between sections and side screens. HomeShell is the one implementation; the parts see only
// this, so that they and the shell do not include each other.
class HomeShellHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual int selectedSection() const = 0;
    // The key of the side screen open in the content area; empty when none.
    virtual QString openSideScreen() const = 0;

    // Shows a section: in the wide layout its page becomes the content area's only page.
    virtual void goTab(int section) = 0;
    // Opens a side screen over the section's page in the content area (replacing another side screen).
    virtual void goScreen(const QString& key) = 0;
    // Pushes a side screen's page as a full page above the shell.
    virtual void pushFullPage(const QString& key) = 0;
    virtual void openDrawer() = 0;
    // Asks before signing out.
    virtual void confirmSignOut() = 0;
    virtual void signOutNow() = 0;
    virtual void openCompanySwitcher() = 0;
    virtual void startPageGuide() = 0;
};

} // namespace quorvel
