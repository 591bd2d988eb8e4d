/*
 * Turns the call service's signals into what the user sees: an incoming call first brings the
 * window forward, then becomes either a CallHeadsUp or a pushed IncomingCallScreen, and later
 * events take the notice down again. CallListener follows callServiceProvider and keeps at most
 * one notice, with its call id, and one full page at a time. The notice knows nothing of the
 * service: its buttons and timer only run the callbacks the listener gave it, and those remove the
 * notice before they do anything else.
 */
#include "features/calls/ui/call_listener.h"

#include "core/desktop/desktop_tray.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/text_style.h"
#include "features/calls/busy_screens.h"
#include "features/calls/call_service.h"
#include "features/calls/calls_providers.h"
#include "features/calls/calls_routes.h"
#include "features/calls/ui/call_action_button.h"
#include "features/calls/ui/call_heads_up.h"
#include "features/calls/ui/call_look.h"
#include "features/calls/ui/incoming_call_screen.h"
#include "router/root_navigator_key.h"
#include "router/router_view.h"
#include "router/screen_registry.h"
#include "session/session_clock_provider.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Resumes once `page` is gone.
QCoro::Task<> closed(QPointer<QWidget> page)
{
    // A page already gone emits no further destroyed signal, so waiting on it would never resume.
    if (!page)
        co_return;
    Deferred<void> gone;
    QObject::connect(page, &QObject::destroyed, [gone] { gone.resolve(); });
    co_await gone;
}

} // namespace

CallListener::CallListener(ProviderScope& scope, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _child(child)
{
    setObjectName(u"callListener"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_child);
    // Made (and connected) by this read when there is none yet; followed when the session or the
    // organisation brings a new one.
    scope.watch(this, callServiceProvider, &CallListener::_listen);
}

// The notice is a child of the top-level window, not of this widget, so it could outlive the
// listener its callbacks point to if it were not removed here.
CallListener::~CallListener()
{
    disconnect(_incomingSub);
    disconnect(_eventSub);
    _removeHeadsUp();
}

CallHeadsUp* CallListener::headsUp() const
{
    return _headsUp;
}

// Moves both connections from the old service to the new one, so a replaced service no longer
// shows calls. The same pointer again changes nothing, and after a null one nothing is heard until
// the next service arrives.
void CallListener::_listen(const std::shared_ptr<CallService>& service)
{
    if (service == _service)
        return;
    disconnect(_incomingSub);
    disconnect(_eventSub);
    _service = service;
    if (!service)
        return;
    _incomingSub = connect(service.get(), &CallService::incoming, this,
                           [this](const IncomingCall& call) { spawn(_onIncoming(call)); });
    _eventSub = connect(service.get(), &CallService::events, this, &CallListener::_onEvent);
}

// Takes the call by value: the coroutine outlives the signal that delivered it. How to show the
// call is decided only after the window is restored, from the state at that moment.
QCoro::Task<> CallListener::_onIncoming(IncomingCall call)
{
    // The listener can be destroyed while the coroutine is suspended, so this guard is tested
    // after an await before any member is touched.
    const QPointer<CallListener> self(this);
    co_await DesktopTray::instance().restore();
    // Gone with the home shell meanwhile (signed out).
    if (!self)
        co_return;
    if (busyScreens().value() > 0) {
        _showHeadsUp(call);
        co_return;
    }
    if (_fullScreenShown)
        co_return;
    RouterView* navigator = rootNavigatorKey.currentState();
    if (!navigator)
        co_return;
    // No await lies between the test of this flag and setting it, so two calls arriving close
    // together cannot both push a page.
    _fullScreenShown = true;
    auto* page = new IncomingCallScreen(navigator->scope(), call);
    navigator->push(page);
    co_await closed(page);
    if (self)
        _fullScreenShown = false;
}

// Compares the call id, so the end of one call leaves the notice of another standing: with a
// notice for "b", an end event for "a" changes nothing.
void CallListener::_onEvent(const CallEvent& event)
{
    if ((event.kind == "callHandled"_L1 || event.kind == "callEnded"_L1) && _headsUp &&
        _headsUpCallId == event.callId())
        _removeHeadsUp();
}

void CallListener::_showHeadsUp(const IncomingCall& call)
{
    // A newer call replaces the older notice without declining the older call.
    _removeHeadsUp();
    _headsUpCallId = call.callId;
    CallHeadsUp::Actions actions{
        .onAccept = [this, call] { _acceptFromHeadsUp(call); },
        .onDecline = [this, call] { spawn(_declineFromHeadsUp(call)); },
        .onTimeout = [this] { _removeHeadsUp(); },
    };
    _headsUp = new CallHeadsUp(call, std::move(actions), window(), _scope.read(sessionClockProvider));
}

void CallListener::_removeHeadsUp()
{
    // Hidden at once but deleted later: this can run from the notice's own button or timer signal,
    // and the call given to _acceptFromHeadsUp is the copy stored inside the notice, so an
    // immediate delete would pull both away in mid-use.
    if (CallHeadsUp* banner = _headsUp) {
        banner->hide();
        banner->deleteLater();
    }
    _headsUp = nullptr;
    _headsUpCallId.reset();
}

QCoro::Task<> CallListener::_declineFromHeadsUp(IncomingCall call)
{
    _removeHeadsUp();
    // A local reference keeps the service alive through the await, even if _listen swaps _service
    // or the listener goes away meanwhile.
    const std::shared_ptr<CallService> service = _service;
    if (service)
        co_await service->decline(call.callId);
}

void CallListener::_acceptFromHeadsUp(const IncomingCall& call)
{
    _removeHeadsUp();
    RouterView* navigator = rootNavigatorKey.currentState();
    // Every page above the first closes; a call screen among them hangs up as it closes.
    if (navigator) {
        for (int guard = 0; guard < 64 && navigator->canPop(); ++guard)
            navigator->pop();
    }
    if (_service)
        spawn(_service->accept(call.callId));
    if (navigator)
        navigator->push(screenRegistry().build(
            navigator->scope(), CallRoute{call.callId, call.threadId, call.callerName, call.video}));
}

namespace {

// The caller's initials in a circle of the accent colour.
class InitialsBadge : public QWidget {
public:
    InitialsBadge(QString letters, QWidget* parent) : QWidget(parent), _letters(std::move(letters))
    {
        setFixedSize(CallLook::headsUpAvatar, CallLook::headsUpAvatar);
        KitAccessibility::setDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = KitPalette::current().primary;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        QFont font = painter.font();
        font.setPixelSize(int(FontSize::subtitle));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(KitPalette::contentOn(fill));
        painter.drawText(rect(), Qt::AlignCenter, _letters);
    }

private:
    QString _letters;
};

} // namespace

// The window must not be null, since the event filter is installed on it directly. The notice
// shows itself and starts its timer and slide here.
CallHeadsUp::CallHeadsUp(const IncomingCall& call, Actions actions, QWidget* window, Clock* clock)
    : QWidget(window)
    , _call(call)
    , _actions(std::move(actions))
    , _window(window)
{
    setObjectName(u"callHeadsUp"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(callerText() + u", "_s + kindText());
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(Space::xxxl);
    shadow->setOffset(0, Space::xs);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    row->setSpacing(Space::lg);
    row->addWidget(new InitialsBadge(initials(call.callerName), this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* name = new KitText(
        callerText(), TextStyle::bodyLargeBold, [] { return QColor(Qt::white); }, this);
    name->setObjectName(u"headsUpName"_s);
    name->setMaxLines(1);
    texts->addWidget(name);
    auto* kind = new KitText(
        kindText(), TextStyle::label, [] { return QColor(255, 255, 255, 200); }, this);
    kind->setObjectName(u"headsUpKind"_s);
    kind->setMaxLines(1);
    texts->addWidget(kind);
    row->addLayout(texts, 1);
    auto* decline = new CallActionButton(AppIcon::call, QColor(KitPalette::kRed), CallLook::headsUpAction,
                                         L10n::t(u"Decline"_s), this);
    decline->setObjectName(u"headsUpDecline"_s);
    decline->setLaidDown(true);
    connect(decline, &QAbstractButton::clicked, this, [this] {
        if (_actions.onDecline)
            _actions.onDecline();
    });
    row->addWidget(decline);
    auto* accept =
        new CallActionButton(call.video ? AppIcon::videocam : AppIcon::call, QColor(KitPalette::kGreen),
                             CallLook::headsUpAction, L10n::t(u"Accept"_s), this);
    accept->setObjectName(u"headsUpAccept"_s);
    connect(accept, &QAbstractButton::clicked, this, [this] {
        if (_actions.onAccept)
            _actions.onAccept();
    });
    row->addWidget(accept);

    _timeout = (clock ? *clock : Clock::system()).createTimer(this);
    _timeout->setSingleShot(true);
    connect(_timeout, &ClockTimer::timeout, this, [this] {
        if (_actions.onTimeout)
            _actions.onTimeout();
    });
    _timeout->start(kTimeout);

    window->installEventFilter(this);
    const QRect place = _place();
    setGeometry(place);
    _slide = new QPropertyAnimation(this, "pos", this);
    _slide->setDuration(int(kSlide.count()));
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    // With a height of 72 the slide starts int(1.4 * 72) = 100 pixels above the final place.
    _slide->setStartValue(QPoint(place.x(), place.y() - int(kSlideFrom * place.height())));
    _slide->setEndValue(place.topLeft());
    raise();
    show();
    _slide->start();
}

// Stops the timer and the slide before the notice goes. The window is held by a QPointer, which is
// null if the window went first.
CallHeadsUp::~CallHeadsUp()
{
    _timeout->stop();
    _slide->stop();
    if (_window)
        _window->removeEventFilter(this);
}

QString CallHeadsUp::initials(const QString& name)
{
    // " ada  king lovelace" gives "AK", "ada" gives "A", and an empty or blank name gives "?".
    const QStringList words = name.trimmed().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return u"?"_s;
    QString letters;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        letters += words.at(i).left(1).toUpper();
    return letters;
}

QString CallHeadsUp::callerText() const
{
    return _call.callerName.isEmpty() ? L10n::t(u"Unknown caller"_s) : _call.callerName;
}

QString CallHeadsUp::kindText() const
{
    return L10n::t(_call.video ? u"Incoming video call…"_s : u"Incoming call…"_s);
}

QRect CallHeadsUp::_place() const
{
    // Once the window is gone, the notice's own width stands in for it.
    const int available = _window ? _window->width() : width();
    return {Space::mdPlus, Space::md, available - 2 * Space::mdPlus, sizeHint().height()};
}

// A running slide owns the position, so the geometry is reset only when it is not running. The
// event is passed on because the window still has to handle its own resize.
bool CallHeadsUp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window && event->type() == QEvent::Resize &&
        _slide->state() != QAbstractAnimation::Running)
        setGeometry(_place());
    return QWidget::eventFilter(watched, event);
}

// Only the rounded card is filled; the corners stay clear, and the drop shadow takes its shape
// from that.
void CallHeadsUp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), Radius::xl, Radius::xl);
    painter.fillPath(card, QColor(CallLook::card));
}

} // namespace quorvel
