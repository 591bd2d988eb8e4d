#pragma once

#include <QWidget>

namespace quorvel {

// The layer over a page while one of its changes runs: translucent, with a centred spinner, covering
// its parent and taking every tap and key meant for what lies beneath. Hidden until shown.
class BusyLayer : public QWidget {
    Q_OBJECT
public:
    explicit BusyLayer(QWidget* covered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
