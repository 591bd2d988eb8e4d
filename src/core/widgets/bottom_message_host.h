#pragma once

#include "core/widgets/app_glyph.h"

#include <QColor>
#include <optional>

#include <QPointer>
#include <QWidget>
#include <chrono>

class QLabel;

namespace quorvel {

class Clock;

// How one message looks and how long it stays; the defaults are the plain message.
struct BottomMessageStyle {
    // The fill behind white text; none: the inverse of the page.
    std::optional<QColor> background;
    AppGlyph icon = kNoGlyph;
    std::chrono::milliseconds showFor{4000};
};
class ClockTimer;

// The application's one host of short bottom messages: a message shows at the bottom of the window
// over whatever page is open and goes after kShowFor; a new message replaces the one showing.
class BottomMessageHost : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kShowFor{4};

    // Covers `overlaid` (its parent) at the bottom. The system clock when `clock` is null.
    explicit BottomMessageHost(QWidget* overlaid, Clock* clock = nullptr);

    void showMessage(const QString& text);
    void showMessage(const QString& text, const BottomMessageStyle& style);
    // The message showing, or empty.
    QString currentMessage() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();
    void _dismiss();

    QLabel* _icon;
    QLabel* _label;
    ClockTimer* _timer;
};

// Reaches the bottom-message host from code without a screen. Showing a message while there is no
// host does nothing.
class ScaffoldMessengerKey {
public:
    BottomMessageHost* currentState() const { return _host.data(); }
    void showMessage(const QString& text) const;
    void showMessage(const QString& text, const BottomMessageStyle& style) const;
    void attach(BottomMessageHost* host) { _host = host; }

private:
    QPointer<BottomMessageHost> _host;
};

extern ScaffoldMessengerKey rootScaffoldMessengerKey;

} // namespace quorvel
