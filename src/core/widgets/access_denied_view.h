#pragma once

#include <QWidget>
#include <optional>

class QAbstractButton;

namespace quorvel {

// Stands in for content the server refused to show: the application's mark, a lock, "Access denied",
// an explanation, the server's own message when it gave one, and Back.
class AccessDeniedView : public QWidget {
    Q_OBJECT
public:
    explicit AccessDeniedView(std::optional<QString> message = std::nullopt, QWidget* parent = nullptr);

    // The server's message as shown (trimmed), or empty when no message line is shown.
    QString shownMessage() const { return _shownMessage; }
    QAbstractButton* backButton() const { return _back; }

    // Puts a new view with `message` in `holder`'s layout, in place of whatever the layout held.
    static AccessDeniedView* replaceIn(QWidget* holder, std::optional<QString> message);

private:
    void _goBack();

    QString _shownMessage;
    QAbstractButton* _back;
};

} // namespace quorvel
