#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

namespace quorvel {

// The colour of a reviewer or room status: green when complete, red when rejected, blue while in
// progress, orange for anything else.
QColor reviewStatusColor(const QString& status);
// "d MMM yyyy" with English month abbreviations.
QString reviewRoomDate(const QDateTime& date);

// A thin rounded bar filled to a fraction of its width (0..1).
class RoomProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit RoomProgressBar(double fraction, int height = 6, QWidget* parent = nullptr);

    double fraction() const { return _fraction; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _fraction;
};

} // namespace quorvel
