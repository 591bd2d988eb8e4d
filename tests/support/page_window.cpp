/*
 * Builds the window that screen tests run in, and finds, reads and clicks its widgets by object
 * name. Page lookups start from findRoot(), which gives the pinned page while it lives and the
 * stack's top page otherwise. Teardown goes through closePages(), from a harness or at the latest
 * from the destructor.
 */
#include "support/page_window.h"

#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/kit_text.h"

#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel::testing {

PageWindow::PageWindow()
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    stack = new PageStack(new QWidget);
    column->addWidget(stack);
    messages = new BottomMessageHost(&window);
    rootScaffoldMessengerKey.attach(messages);
}

PageWindow::~PageWindow()
{
    closePages();
}

void PageWindow::showWindow(QSize size)
{
    window.resize(size);
    window.show();
}

void PageWindow::closePages()
{
    // `stack` keeps its old address after the deletion below, so a second run must stop here.
    if (_closed)
        return;
    _closed = true;
    // Guarded pointers, because deleting one dialog also deletes dialogs that are its children;
    // their entries turn null and delete then does nothing.
    QList<QPointer<QDialog>> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QDialog*>(w))
            dialogs.append(d);
    }
    for (const QPointer<QDialog>& d : dialogs)
        delete d.data();
    delete stack;
    rootScaffoldMessengerKey.attach(nullptr);
}

QWidget* PageWindow::findRoot() const
{
    if (settleBeforeFinding)
        settle();
    return _pinned ? _pinned.data() : stack->top();
}

QString PageWindow::text(const QString& name) const
{
    auto* t = qobject_cast<KitText*>(shown(name));
    return t ? t->text() : QString();
}

QStringList PageWindow::texts(const QString& name) const
{
    QWidget* root = findRoot();
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>(name)) {
        // Asks whether the widget would show if the page did, so a pinned page covered by another
        // still gives its texts.
        if (!w->isVisibleTo(root))
            continue;
        if (auto* t = qobject_cast<KitText*>(w))
            out.append(t->text());
        else if (auto* row = qobject_cast<AppInfoRow*>(w))
            out.append(row->text());
    }
    return out;
}

void PageWindow::click(const QString& name) const
{
    // A button added to a shown page is shown on the next turn of the event loop.
    QTRY_VERIFY2(button(name) && button(name)->isEnabled(), qPrintable(name));
    button(name)->click();
}

void PageWindow::settle()
{
    QCoreApplication::processEvents();
    // processEvents() alone leaves deleteLater() objects alive when no event loop is running, so
    // their deletion is delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PageWindow::answer(const QString& dialogName, const QString& button)
{
    auto* d = dialog<ChoiceDialog>(dialogName);
    QVERIFY(d);
    auto* b = d->findChild<QPushButton*>(button);
    QVERIFY(b);
    b->click();
}

void chooseFromMenu(AppFilterChip* chip, const QString& value)
{
    QMenu* menu = chip->openMenu();
    QVERIFY(menu);
    for (QAction* a : menu->actions()) {
        // Without the separator test, an empty `value` could match a separator that has no data.
        if (!a->isSeparator() && a->data().toString() == value) {
            a->trigger();
            menu->close();
            return;
        }
    }
    QFAIL(qPrintable(u"no menu entry "_s + value));
}

} // namespace quorvel::testing
