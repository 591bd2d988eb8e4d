#pragma once

#include <QWidget>

namespace quorvel {

// Wraps a page so that incoming calls show over it.
//
// Until incoming calls are shown, it only holds its child.
class CallListener : public QWidget {
    Q_OBJECT
public:
    explicit CallListener(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }

private:
    QWidget* _child;
};

} // namespace quorvel
