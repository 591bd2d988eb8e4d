/*
 * Shows one message at a time in a child widget laid over the bottom of its parent. showMessage()
 * sets colours, icon and text, places the widget and starts a timer that hides it again. An event
 * filter on the parent keeps the message in position when the parent is resized.
 * ScaffoldMessengerKey forwards to the attached host, if there is one.
 */
#include "core/widgets/bottom_message_host.h"

#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_accessibility.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kMessageMargin = 16;
constexpr int kMessageMaxWidth = 560;

// The bottom message: a notification named by the message it shows.
class MessageAccessible : public KitContainerAccessible {
public:
    explicit MessageAccessible(BottomMessageHost* host)
        : KitContainerAccessible(host, QAccessible::Notification)
    {
    }

    // An accessible name set on the widget takes precedence over the message text.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<BottomMessageHost*>(widget())->currentMessage();
        return KitContainerAccessible::text(t);
    }
};

} // namespace

ScaffoldMessengerKey rootScaffoldMessengerKey;

void ScaffoldMessengerKey::showMessage(const QString& text) const
{
    // The guarded pointer turns null when the host is destroyed, so later calls do nothing.
    if (_host)
        _host->showMessage(text);
}

void ScaffoldMessengerKey::showMessage(const QString& text, const BottomMessageStyle& style) const
{
    if (_host)
        _host->showMessage(text, style);
}

BottomMessageHost::BottomMessageHost(QWidget* overlaid, Clock* clock) : QWidget(overlaid)
{
    // Registered under this class's name, so that the factory's cast to BottomMessageHost fits the
    // widgets it receives.
    KitAccessibility::install(staticMetaObject.className(), [](QWidget* widget) -> QAccessibleInterface* {
        return new MessageAccessible(static_cast<BottomMessageHost*>(widget));
    });
    setObjectName(u"bottomMessage"_s);
    setAttribute(Qt::WA_StyledBackground);
    _icon = new QLabel(this);
    _icon->setObjectName(u"bottomMessageIcon"_s);
    _icon->hide();
    _label = new QLabel(this);
    _label->setObjectName(u"bottomMessageText"_s);
    _label->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(_icon);
    row->addWidget(_label, 1);
    _timer = (clock ? *clock : Clock::system()).createTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &ClockTimer::timeout, this, &BottomMessageHost::_dismiss);
    // The parent must not be null: its resizes are watched here, and _place() measures against it.
    overlaid->installEventFilter(this);
    hide();
}

QString BottomMessageHost::currentMessage() const
{
    // Asks whether the host itself is shown, relative to its parent, so a message still counts
    // while the whole window is hidden.
    return isVisibleTo(parentWidget()) ? _label->text() : QString();
}

void BottomMessageHost::showMessage(const QString& text)
{
    showMessage(text,
                BottomMessageStyle{.background = std::nullopt, .icon = AppIcon::none, .showFor = kShowFor});
}

void BottomMessageHost::showMessage(const QString& text, const BottomMessageStyle& style)
{
    // The inverse of the page, as short messages are drawn over any page, unless the message has a
    // colour of its own.
    const ColorScheme& scheme = (AppTheme::isDark() ? AppTheme::dark() : AppTheme::light()).scheme;
    // A message with its own fill gets white ink; otherwise fill and ink come as a pair from the
    // scheme in use.
    const QColor fill = style.background.value_or(scheme.inverseSurface);
    const QColor ink = style.background ? QColor(Qt::white) : scheme.onInverseSurface;
    _icon->setVisible(style.icon != AppIcon::none);
    if (style.icon != AppIcon::none)
        _icon->setPixmap(AppIcon::icon(style.icon, ink).pixmap(20, 20));
    // The selectors match the object names set in the constructor, so renaming those would lose
    // the colours.
    setStyleSheet(
        u"#bottomMessage { background: %1; border-radius: 8px; } #bottomMessageText { color: %2; }"_s.arg(
            fill.name(), ink.name()));
    _label->setText(text);
    show();
    raise();
    // Placed after the text is set, since the height depends on how it wraps, and on every
    // message, since resizes are ignored while hidden.
    _place();
    _timer->start(style.showFor);
    // Read out at once, as a live region is, whatever has the focus.
    KitAccessibility::announce(this);
}

void BottomMessageHost::_dismiss()
{
    hide();
    _label->clear();
}

void BottomMessageHost::_place()
{
    QWidget* host = parentWidget();
    // A parent 1000 wide gives a width of 560 at x = 220; one 400 wide gives 368 at x = 16.
    const int width = std::min(kMessageMaxWidth, host->width() - 2 * kMessageMargin);
    // heightForWidth() is not positive when the layout's height does not depend on its width; the
    // size hint then decides.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - kMessageMargin, width, height);
}

bool BottomMessageHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        _place();
    // The resize is only observed, and passes on to the parent as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
