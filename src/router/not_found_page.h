#pragma once

#include <QWidget>

namespace quorvel {

// What the router shows for a location that matches no route.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundPage(const QString& location, QWidget* parent = nullptr);

    QString location() const { return _location; }

private:
    QString _location;
};

} // namespace quorvel
