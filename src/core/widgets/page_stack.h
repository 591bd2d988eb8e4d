#pragma once

#include "core/widgets/page_navigator.h"

#include <QStackedWidget>

namespace quorvel {

// A navigator that shows the top page of its stack and deletes pages as they are closed.
class PageStack : public QStackedWidget, public PageNavigator {
    Q_OBJECT
public:
    // `root` is the first page; it is never closed.
    explicit PageStack(QWidget* root = nullptr, QWidget* parent = nullptr);

    void push(QWidget* page) override;
    bool canPop() const override;
    void pop() override;

    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }

signals:
    void pageChanged(QWidget* top);
};

} // namespace quorvel
