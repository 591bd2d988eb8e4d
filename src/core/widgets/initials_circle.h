#pragma once

#include <QString>
#include <QWidget>

namespace quorvel {

// A person's initials, bold, on a round tint of the accent colour: the avatar of a list row without a
// picture. Its initials are its name to assistive tools.
class InitialsCircle : public QWidget {
    Q_OBJECT
public:
    InitialsCircle(const QString& initials, int side, QWidget* parent = nullptr);

    QString initials() const { return _initials; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _initials;
};

} // namespace quorvel
