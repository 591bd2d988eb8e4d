#pragma once

#include "core/widgets/bottom_message_host.h"
#include "core/widgets/page_stack.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace quorvel {
class AppFilterChip;
}

namespace quorvel::testing {

// The shell's page area for screen tests: a window with a page stack and the bottom message host as
// the app's messenger. Harnesses derive from it; their pages may be pinned (open()) so that the
// finders look in that page even while others are pushed above it, else they look in the top page.
class PageWindow {
public:
    PageWindow();
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    // Sizes and shows the window; a harness calls it once its server and scope are ready.
    void showWindow(QSize size);
    // Closes dialogs left open, deletes the pages and detaches the messenger. A harness whose pages
    // read from parts it destroys in its own destructor calls it first there. Runs once.
    void closePages();

    template <class T> T* push(T* page)
    {
        stack->push(page);
        return page;
    }
    // Pushes `page` and makes it the page the finders look in.
    template <class T> T* open(T* page)
    {
        _pinned = page;
        return push(page);
    }
    QString message() const { return messages->currentMessage(); }

    // The finders: the first widget of this object name in the page that is shown within it (not one
    // on its way out with a replaced part of the page), or null.
    template <class T = QWidget> T* shown(const QString& name) const
    {
        QWidget* root = findRoot();
        for (T* w : root->findChildren<T*>(name)) {
            if (w->isVisibleTo(root))
                return w;
        }
        return nullptr;
    }
    QPushButton* button(const QString& name) const { return qobject_cast<QPushButton*>(shown(name)); }
    // The text of the shown kit text of this name, or empty.
    QString text(const QString& name) const;
    // The texts of the shown kit texts and info rows of this name, in order.
    QStringList texts(const QString& name) const;
    // Clicks the shown, enabled button of this name; a test failure when there is none.
    void click(const QString& name) const;

    // Lets queued showing of new widgets and the deletion of replaced ones happen.
    static void settle();
    // A shown top-level dialog of this type (and object name, when given), or null.
    template <class D> static D* dialog(const QString& name = {})
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<D*>(w);
                d && d->isVisible() && (name.isEmpty() || d->objectName() == name))
                return d;
        }
        return nullptr;
    }
    // Clicks `button` in the shown choice dialog of object name `dialogName`.
    static void answer(const QString& dialogName, const QString& button);

    QWidget window;
    PageStack* stack;
    BottomMessageHost* messages;
    // The finders settle first (for pages that add widgets after they are shown).
    bool settleBeforeFinding = false;

private:
    QWidget* findRoot() const;

    QPointer<QWidget> _pinned;
    bool _closed = false;
};

// Picks the entry whose value is `value` from the chip's menu; a test failure when there is none.
void chooseFromMenu(AppFilterChip* chip, const QString& value);

} // namespace quorvel::testing
