#include "core/widgets/bottom_message_host.h"

#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/kit_accessibility.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
} // namespace

ScaffoldMessengerKey rootScaffoldMessengerKey;

void ScaffoldMessengerKey::showMessage(const QString& text) const
{
    if (_host)
        _host->showMessage(text);
}

BottomMessageHost::BottomMessageHost(QWidget* overlaid, Clock* clock) : QWidget(overlaid)
{
    KitAccessibility::install();
    setObjectName(u"bottomMessage"_s);
    setAttribute(Qt::WA_StyledBackground);
    _label = new QLabel(this);
    _label->setObjectName(u"bottomMessageText"_s);
    _label->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(_label);
    _timer = (clock ? *clock : Clock::system()).createTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &ClockTimer::timeout, this, &BottomMessageHost::_dismiss);
    overlaid->installEventFilter(this);
    hide();
}

QString BottomMessageHost::currentMessage() const
{
    return isVisibleTo(parentWidget()) ? _label->text() : QString();
}

void BottomMessageHost::showMessage(const QString& text)
{
    // The inverse of the page, as short messages are drawn over any page.
    const ColorScheme& scheme = (AppTheme::isDark() ? AppTheme::dark() : AppTheme::light()).scheme;
    const QColor fill = scheme.inverseSurface;
    const QColor ink = scheme.onInverseSurface;
    setStyleSheet(
        u"#bottomMessage { background: %1; border-radius: 8px; } #bottomMessageText { color: %2; }"_s.arg(
            fill.name(), ink.name()));
    _label->setText(text);
    show();
    raise();
    _place();
    _timer->start(kShowFor);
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
    const int width = std::min(kMaxWidth, host->width() - 2 * kMargin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}

bool BottomMessageHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        _place();
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
