#include "app/session_timeout_dialog.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/util/clock.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

using namespace std::chrono;
using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kSessionTimeoutDialogBadgeSize = 64;

QColor accentFor(bool urgent)
{
    return urgent ? KitPalette::current().danger : KitPalette::current().primary;
}

// A round badge with an hourglass, in the countdown's colour.
class HourglassBadge : public QWidget {
public:
    explicit HourglassBadge(std::function<QColor()> color, QWidget* parent = nullptr)
        : QWidget(parent)
        , _color(std::move(color))
    {
        setFixedSize(kSessionTimeoutDialogBadgeSize, kSessionTimeoutDialogBadgeSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = _color();
        p.setPen(Qt::NoPen);
        p.setBrush(KitPalette::tint(color, 0.14));
        p.drawEllipse(rect());
        const QRectF glass(width() * 0.34, height() * 0.26, width() * 0.32, height() * 0.48);
        QPen pen(color, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawLine(QPointF(glass.left() - 3, glass.top()), QPointF(glass.right() + 3, glass.top()));
        p.drawLine(QPointF(glass.left() - 3, glass.bottom()), QPointF(glass.right() + 3, glass.bottom()));
        QPainterPath body;
        const QPointF waist = glass.center();
        body.moveTo(glass.topLeft());
        body.lineTo(glass.topRight());
        body.cubicTo(QPointF(glass.right(), waist.y() - 4), QPointF(waist.x() + 2, waist.y()), waist);
        body.cubicTo(QPointF(waist.x() + 2, waist.y()), QPointF(glass.right(), waist.y() + 4),
                     glass.bottomRight());
        body.lineTo(glass.bottomLeft());
        body.cubicTo(QPointF(glass.left(), waist.y() + 4), QPointF(waist.x() - 2, waist.y()), waist);
        body.cubicTo(QPointF(waist.x() - 2, waist.y()), QPointF(glass.left(), waist.y() - 4),
                     glass.topLeft());
        p.setBrush(Qt::NoBrush);
        p.drawPath(body);
        // The sand that has run through.
        QPainterPath sand;
        sand.moveTo(glass.left() + 4, glass.bottom() - 1);
        sand.lineTo(glass.right() - 4, glass.bottom() - 1);
        sand.lineTo(waist.x(), glass.bottom() - glass.height() * 0.22);
        sand.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(sand);
    }

private:
    std::function<QColor()> _color;
};

} // namespace

SessionTimeoutDialog::SessionTimeoutDialog(seconds grace, Clock& clock, QWidget* parent)
    : QDialog(parent)
    , _remaining(grace)
{
    setObjectName(u"sessionTimeoutDialog"_s);
    setModal(true);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setMaximumWidth(kMaxWidth);

    auto* badge = new HourglassBadge([this] { return accentFor(isUrgent()); }, this);
    const auto titleColor = [] { return KitPalette::current().title; };
    _title = new KitText(QString(), {.pixelSize = 20, .weight = QFont::Bold}, titleColor, this);
    _title->setObjectName(u"sessionTimeoutTitle"_s);
    _title->setAlignment(Qt::AlignHCenter);
    _message = new KitText(
        QString(), {.pixelSize = 14}, [] { return KitPalette::current().muted; }, this);
    _message->setObjectName(u"sessionTimeoutMessage"_s);
    _message->setAlignment(Qt::AlignHCenter);

    _countdownBox = new QWidget(this);
    _countdownBox->setObjectName(u"sessionTimeoutCountdownBox"_s);
    _countdownBox->setAttribute(Qt::WA_StyledBackground);
    auto* box = new QVBoxLayout(_countdownBox);
    box->setContentsMargins(16, 10, 16, 10);
    box->setSpacing(2);
    _countdownLabel = new QLabel(_countdownBox);
    _countdownLabel->setObjectName(u"sessionTimeoutCountdownLabel"_s);
    _countdownLabel->setAlignment(Qt::AlignCenter);
    _countdown = new QLabel(_countdownBox);
    _countdown->setObjectName(u"sessionTimeoutCountdown"_s);
    _countdown->setAlignment(Qt::AlignCenter);
    QFont digits = _countdown->font();
    digits.setPixelSize(30);
    digits.setWeight(QFont::Bold);
    _countdown->setFont(digits);
    // Every digit in the widest digit's room, so the time does not jitter as it counts down.
    _countdown->setMinimumWidth(QFontMetrics(digits).horizontalAdvance(u"00:00"_s) + 8);
    box->addWidget(_countdownLabel);
    box->addWidget(_countdown);

    _stay = new QPushButton(this);
    _stay->setObjectName(u"sessionTimeoutStay"_s);
    _stay->setDefault(true);
    _signOut = new QPushButton(this);
    _signOut->setObjectName(u"sessionTimeoutSignOut"_s);
    _signOut->setProperty(AppThemeData::kRole, u"textButton"_s);
    connect(_stay, &QPushButton::clicked, this, [this] { _choose(SessionTimeoutChoice::stay); });
    connect(_signOut, &QPushButton::clicked, this, [this] { _choose(SessionTimeoutChoice::signOutNow); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addWidget(_title);
    column->addWidget(_message);
    column->addWidget(_countdownBox);
    column->addSpacing(4);
    column->addWidget(_stay);
    column->addWidget(_signOut, 0, Qt::AlignHCenter);

    _ticker = clock.createTimer(this);
    connect(_ticker, &ClockTimer::timeout, this, &SessionTimeoutDialog::_tick);
    _ticker->start(kTick);

    _retranslate();
    _render();
}

SessionTimeoutDialog::~SessionTimeoutDialog()
{
    _answer.resolve(_choice.value_or(SessionTimeoutChoice::expired));
}

QString SessionTimeoutDialog::formatRemaining(seconds remaining)
{
    const qint64 total = std::max<qint64>(0, remaining.count());
    return u"%1:%2"_s.arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString SessionTimeoutDialog::remainingText() const
{
    return formatRemaining(_remaining);
}

void SessionTimeoutDialog::reject()
{
    // The back action has no meaning here: only an answer or the countdown closes the warning.
}

void SessionTimeoutDialog::closeEvent(QCloseEvent* event)
{
    if (!_choice)
        event->ignore();
}

void SessionTimeoutDialog::_tick()
{
    const seconds next = _remaining - kTick;
    if (next > seconds::zero()) {
        _remaining = next;
        _render();
        return;
    }
    _ticker->stop();
    _remaining = seconds::zero();
    _render();
    // Closes once the zero has been drawn.
    QTimer::singleShot(0, this, [this] { _choose(SessionTimeoutChoice::expired); });
}

void SessionTimeoutDialog::_choose(SessionTimeoutChoice choice)
{
    if (_choice)
        return;
    _choice = choice;
    _ticker->stop();
    _answer.resolve(choice);
    done(choice == SessionTimeoutChoice::stay ? QDialog::Accepted : QDialog::Rejected);
}

void SessionTimeoutDialog::_render()
{
    const QColor accent = accentFor(isUrgent());
    _countdown->setText(remainingText());
    _countdownBox->setStyleSheet(
        u"#sessionTimeoutCountdownBox { background: %1; border: 1px solid %2; "
        "border-radius: 12px; }"_s.arg(KitPalette::tint(accent, 0.10).name(QColor::HexArgb),
                                       KitPalette::tint(accent, 0.35).name(QColor::HexArgb)));
    _countdownLabel->setStyleSheet(u"color: %1;"_s.arg(accent.name()));
    _countdown->setStyleSheet(u"color: %1;"_s.arg(accent.name()));
    update();
}

void SessionTimeoutDialog::_retranslate()
{
    setWindowTitle(L10n::t(u"Are you still there?"_s));
    _title->setText(L10n::t(u"Are you still there?"_s));
    _message->setText(L10n::t(
        u"You've been inactive for a while. For your security you'll be signed out automatically."_s));
    _countdownLabel->setText(L10n::t(u"Signing out in"_s));
    _stay->setText(L10n::t(u"I'm here"_s));
    _signOut->setText(L10n::t(u"Sign out now"_s));
}

QCoro::Task<SessionTimeoutChoice> showSessionTimeoutWarning(QWidget* context, seconds grace, Clock& clock,
                                                            std::stop_token stop)
{
    if (!context)
        throw std::runtime_error("There is no window to show the inactivity warning over");
    QPointer<SessionTimeoutDialog> dialog = new SessionTimeoutDialog(grace, clock, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const Deferred<SessionTimeoutChoice> answer = dialog->answer();
    // Whoever asked is gone: the warning goes too, which answers it.
    const std::stop_callback onStop(stop, [dialog] {
        if (dialog)
            delete dialog.data();
    });
    // A stop asked for before the warning showed has already answered it.
    if (dialog)
        dialog->open();
    const SessionTimeoutChoice choice = co_await answer;
    if (dialog)
        dialog->deleteLater();
    co_return choice;
}

} // namespace quorvel
