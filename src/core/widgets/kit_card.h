#pragma once

#include <QWidget>

namespace quorvel {

// The theme's card: the card fill, border and corner radius of the appearance in use behind whatever
// the caller lays out in it.
class KitCard : public QWidget {
    Q_OBJECT
public:
    explicit KitCard(QWidget* parent = nullptr);
    KitCard(const QString& objectName, QWidget* parent);
};

} // namespace quorvel
