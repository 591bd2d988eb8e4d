#pragma once

#include "domain/action_item.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <functional>

namespace quorvel {

// The colour that codes a status on the actions page.
QColor actionStatusColor(const QString& status, bool dark);

// The status of an action that may be changed: its label and a drop-down arrow on a tint of the
// status colour. A tap asks for the status menu.
class ActionStatusButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ActionStatusButton(const QString& status, QWidget* parent = nullptr);

    QString label() const { return text(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _status;
};

// One action of the actions page: title and status, description, owner, due date and priority.
class ActionCard : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> open;
        // The status button was tapped; null for an action that cannot be edited.
        std::function<void(ActionStatusButton*)> statusMenu;
    };

    ActionCard(const ActionItem& action, const QDateTime& now, Handlers handlers, QWidget* parent = nullptr);

    const ActionItem& action() const { return _action; }
    // The plain pill or the status button.
    QWidget* statusWidget() const { return _status; }
    // The texts of the lines under the title, in order.
    QStringList lineTexts() const;
    // The due date's line is in the overdue colour.
    bool showsOverdue() const { return _overdue; }

private:
    ActionItem _action;
    QWidget* _status;
    QStringList _lines;
    bool _overdue = false;
};

} // namespace quorvel
