#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace quorvel {

// The colour of a presence status as the server names it; case matters, and any status it does not
// know is drawn as offline.
QColor presenceColor(const QString& status);

// A round dot in the colour of `status`, `size` pixels across, with a 2-pixel ring in `borderColor`
// or, without one, in the colour of the page it sits on (so it stands out on an avatar).
class PresenceDot : public QWidget {
    Q_OBJECT
public:
    explicit PresenceDot(const QString& status, int size, std::optional<QColor> borderColor = std::nullopt,
                         QWidget* parent = nullptr);

    QString status() const { return _status; }
    void setStatus(const QString& status);
    // The ring's colour as drawn now.
    QColor ringColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _status;
    std::optional<QColor> _border;
};

} // namespace quorvel
