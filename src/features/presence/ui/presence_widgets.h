#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorvel {

class PresenceController;
class ProviderScope;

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

// The presence dot of one user (13 pixels): asks the presence controller to watch the user when built
// and follows every change it hears of.
class UserPresenceDot : public PresenceDot {
    Q_OBJECT
public:
    static constexpr int kSize = 13;

    UserPresenceDot(ProviderScope& scope, const QString& userId, QWidget* parent = nullptr);

    QString userId() const { return _userId; }

private:
    void _follow();

    std::shared_ptr<PresenceController> _controller;
    QString _userId;
};

// The status picker: a sheet "Set your status" with "Available", "Away" and "Do Not Disturb"; the
// current manual status carries a check. A tap sets that status and closes the sheet. Completes when
// the sheet has closed.
QCoro::Task<> showPresencePicker(QWidget* context, ProviderScope& scope);

} // namespace quorvel
