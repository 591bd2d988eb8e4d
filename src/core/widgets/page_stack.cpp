/*
 * Keeps the pages in a QStackedWidget whose last index is the top, and announces the new top after
 * each push or pop.
 */
#include "core/widgets/page_stack.h"

namespace quorvel {

PageStack::PageStack(QWidget* root, QWidget* parent) : QStackedWidget(parent)
{
    if (root)
        addWidget(root);
}

void PageStack::push(QWidget* page)
{
    setCurrentIndex(addWidget(page));
    emit pageChanged(page);
}

bool PageStack::canPop() const
{
    return count() > 1;
}

void PageStack::pop()
{
    if (!canPop())
        return;
    QWidget* page = currentWidget();
    removeWidget(page);
    // Removing a page does not delete it. Deletion is deferred because pop() may be running inside
    // a signal from that page's own button.
    page->deleteLater();
    setCurrentIndex(count() - 1);
    emit pageChanged(currentWidget());
}

} // namespace quorvel
