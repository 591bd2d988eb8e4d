/*
 * Shows the full page of a ringing call and sees it through to one outcome: accepted, declined, or
 * dismissed because the call was handled or ended. While the page waits, a ringtone plays, an
 * auto-decline timer runs and the service's events are followed. Each outcome tests _handled and
 * then runs _cleanup, which sets that flag, so the first one wins and later ones return at once.
 * Only after the cleanup does the page leave the navigator, or delete itself when there is none.
 */
#include "core/l10n/l10n.h"
#include "core/notifications/local_notifications.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/text_style.h"
#include "core/widgets/user_avatar.h"
#include "features/calls/call_event.h"
#include "features/calls/call_ringtone.h"
#include "features/calls/calls_providers.h"
#include "features/calls/calls_routes.h"
#include "features/calls/ui/call_action_button.h"
#include "features/calls/ui/call_company_mark.h"
#include "features/calls/ui/call_look.h"
#include "features/calls/ui/call_secured_footer.h"
#include "features/calls/ui/incoming_call_screen.h"
#include "features/organisation/organisation_providers.h"
#include "features/profile/profile_providers.h"
#include "router/screen_registry.h"
#include "session/session_clock_provider.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const auto kWhite = [] { return QColor(Qt::white); };
const auto kSoftWhite = [] { return QColor(255, 255, 255, 200); };

// The caller's picture inside a ring of the accent colour.
class AvatarRing : public QWidget {
public:
    AvatarRing(UserAvatar* avatar, QWidget* parent) : QWidget(parent)
    {
        // 112 + 4 * 4 = 128: a picture 112 wide sits 8 in from each side, 4 for the ring and 4 of
        // gap.
        const int side = CallLook::avatar + 4 * CallLook::avatarRing;
        setFixedSize(side, side);
        avatar->setParent(this);
        avatar->move((side - avatar->sizeHint().width()) / 2, (side - avatar->sizeHint().height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(KitPalette::current().primary, CallLook::avatarRing);
        painter.setPen(pen);
        // The pen straddles its path, so the ellipse is moved in by half the pen width to keep the
        // stroke inside the widget.
        const double inset = CallLook::avatarRing / 2.0;
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
};

// A round button with its label under it.
QWidget* labelledAction(CallActionButton* button, const QString& label, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::md);
    // Moves the button under the column, so that it is deleted along with it.
    button->setParent(column);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    auto* text = new KitText(label, TextStyle::label, kSoftWhite, column);
    text->setAlignment(Qt::AlignHCenter);
    // Wider than the button: a translated label must not be cut.
    text->setMinimumWidth(Size::buttonMinWidth);
    // The button carries the same name.
    KitAccessibility::setDecorative(text);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    return column;
}

} // namespace

// The service is read once: the page answers through the one it was opened with, even if the
// provider brings a new one meanwhile.
IncomingCallScreen::IncomingCallScreen(ProviderScope& scope, IncomingCall call, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _call(std::move(call))
    , _service(scope.read(callServiceProvider))
{
    setObjectName(u"incomingCallScreen"_s);
    setProperty("pageName", u"incoming-call"_s);
    setAccessibleName(callerText());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Space::xxxl, Space::block, Space::xxxl, Space::xxxl);
    outer->setSpacing(0);
    auto* column = new QWidget(this);
    column->setMaximumWidth(Size::messageColumn);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::xl);
    if (QWidget* brand = _brandRow(scope))
        layout->addWidget(brand, 0, Qt::AlignHCenter);
    // The spare height is split 1 to 2 around the caller: of 300 spare pixels, 100 go above and
    // 200 below.
    layout->addStretch(1);
    layout->addWidget(_caller(scope));
    layout->addStretch(2);
    layout->addWidget(_actions());
    layout->addSpacing(Space::xxxl);
    layout->addWidget(new CallSecuredFooter(scope.read(menuBrandCompanyProvider), column));
    outer->addWidget(column, 1, Qt::AlignHCenter);

    CallRingtone::instance().start();
    _eventSub = connect(_service.get(), &CallService::events, this, &IncomingCallScreen::_onEvent);
    Clock* clock = scope.read(sessionClockProvider);
    _autoDecline = (clock ? *clock : Clock::system()).createTimer(this);
    _autoDecline->setSingleShot(true);
    connect(_autoDecline, &ClockTimer::timeout, this, [this] {
        // A call already settled, or a page that is not visible, is not declined from here.
        if (!_handled && isVisible())
            decline();
    });
    _autoDecline->start(kAutoDecline);
}

// Covers a page destroyed without an answer, when _cleanup has not run; after it, these steps only
// repeat what is done. Nothing is sent to the service from here.
IncomingCallScreen::~IncomingCallScreen()
{
    _autoDecline->stop();
    disconnect(_eventSub);
    CallRingtone::instance().stop();
}

QWidget* IncomingCallScreen::_brandRow(ProviderScope& scope)
{
    const std::optional<CompanyBranding> company = scope.read(menuBrandCompanyProvider);
    // Without a company there is no row, and the constructor leaves it out of the layout.
    if (!company)
        return nullptr;
    _branded = true;
    auto* row = new QWidget(this);
    row->setObjectName(u"callBrand"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::md);
    layout->addWidget(new CallCompanyMark(scope, *company, CallLook::mark, row));
    auto* name = new KitText(company->name(), TextStyle::bodySemibold, kSoftWhite, row);
    name->setObjectName(u"callBrandName"_s);
    name->setMaxLines(1);
    layout->addWidget(name);
    return row;
}

QWidget* IncomingCallScreen::_caller(ProviderScope& scope)
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::lg);
    UserAvatar::Options look;
    // A blank name has no letters to take, so a question mark is set explicitly.
    look.initials = _call.callerName.trimmed().isEmpty() ? u"?"_s : QString();
    // Built without a parent, because AvatarRing takes it over below. The radius is 112 / 2 = 56.
    _avatar = new UserAvatar(scope, userPhotoBytesProvider, _call.callerPhoto, _call.callerName,
                             CallLook::avatar / 2.0, look, nullptr);
    _avatar->setObjectName(u"callerAvatar"_s);
    KitAccessibility::setDecorative(_avatar);
    layout->addWidget(new AvatarRing(_avatar, box), 0, Qt::AlignHCenter);
    layout->addSpacing(Space::md);

    _name = new KitText(callerText(), TextStyle::displayBold, kWhite, box);
    _name->setObjectName(u"callerName"_s);
    _name->setAlignment(Qt::AlignHCenter);
    _name->setMaxLines(2);
    _name->setHeading(true);
    layout->addWidget(_name);

    auto* line = new QWidget(box);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::sm);
    row->addStretch(1);
    auto* glyph =
        new AppIconView(_call.video ? AppIcon::videocam : AppIcon::call, IconSize::medium, kSoftWhite, line);
    KitAccessibility::setDecorative(glyph);
    row->addWidget(glyph);
    _kind = new KitText(kindText(), TextStyle::bodyLarge, kSoftWhite, line);
    _kind->setObjectName(u"callKind"_s);
    row->addWidget(_kind);
    row->addStretch(1);
    layout->addWidget(line);
    return box;
}

QWidget* IncomingCallScreen::_actions()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::heroLarge);
    layout->addStretch(1);
    const QString declineText = L10n::t(u"Decline"_s);
    auto* declineButton =
        new CallActionButton(AppIcon::call, QColor(KitPalette::kRed), CallLook::action, declineText, row);
    declineButton->setObjectName(u"declineCall"_s);
    declineButton->setLaidDown(true);
    connect(declineButton, &QAbstractButton::clicked, this, &IncomingCallScreen::decline);
    layout->addWidget(labelledAction(declineButton, declineText, row));
    const QString acceptText = L10n::t(u"Accept"_s);
    auto* acceptButton = new CallActionButton(_call.video ? AppIcon::videocam : AppIcon::call,
                                              QColor(KitPalette::kGreen), CallLook::action, acceptText, row);
    acceptButton->setObjectName(u"acceptCall"_s);
    connect(acceptButton, &QAbstractButton::clicked, this, &IncomingCallScreen::accept);
    layout->addWidget(labelledAction(acceptButton, acceptText, row));
    layout->addStretch(1);
    return row;
}

QString IncomingCallScreen::callerText() const
{
    return _call.callerName.isEmpty() ? L10n::t(u"Unknown caller"_s) : _call.callerName;
}

QString IncomingCallScreen::kindText() const
{
    // Group wins over video: 3 members with video give the group text, 2 with video give the video
    // text, and a count of 0, when none was readable, also falls through to the video flag.
    if (_call.memberCount > 2)
        return L10n::t(u"Incoming group call…"_s);
    return L10n::t(_call.video ? u"Incoming video call…"_s : u"Incoming call…"_s);
}

QString IncomingCallScreen::avatarInitials() const
{
    return _avatar->initials();
}

// The first step of accept, decline and _dismiss, run before the page can be popped. Setting the
// flag turns a later click or timer into a no-op, and the disconnect keeps further service events
// from reaching the page.
void IncomingCallScreen::_cleanup()
{
    _handled = true;
    _autoDecline->stop();
    disconnect(_eventSub);
    CallRingtone::instance().stop();
    spawn(LocalNotifications::instance().cancelIncomingCall());
}

void IncomingCallScreen::accept()
{
    if (_handled)
        return;
    _cleanup();
    spawn(_service->accept(_call.callId));
    PageNavigator* navigator = PageNavigator::of(this);
    // Taken before a page is popped or pushed, since either can change the stack's current widget.
    const bool current = _isCurrentPage();
    // The call page is built from this page's members before the pop, which may destroy them.
    QWidget* callPage = screenRegistry().build(
        _scope, CallRoute{_call.callId, _call.threadId, _call.callerName, _call.video});
    if (navigator) {
        // Pops only when this page is on top; otherwise the pop would close another page.
        if (current)
            navigator->pop();
        navigator->push(callPage);
    } else {
        // With no navigator nothing would take the new page over, so it is deleted here.
        delete callPage;
        deleteLater();
    }
}

void IncomingCallScreen::decline()
{
    if (_handled)
        return;
    _cleanup();
    // The answer is started before the page closes, because closing may destroy the members it
    // reads.
    spawn(_service->decline(_call.callId));
    _close();
}

// Both the id and the kind must match: an event for another call leaves this page ringing.
void IncomingCallScreen::_onEvent(const CallEvent& event)
{
    if (event.callId() == _call.callId && (event.kind == "callHandled"_L1 || event.kind == "callEnded"_L1))
        _dismiss();
}

// Closes without answering: the call is already settled, so neither accept nor decline is sent.
void IncomingCallScreen::_dismiss()
{
    if (_handled)
        return;
    _cleanup();
    _close();
}

// Outside a stacked widget the page has no siblings to be switched with, so it counts as current.
bool IncomingCallScreen::_isCurrentPage() const
{
    const auto* stack = qobject_cast<const QStackedWidget*>(parentWidget());
    return !stack || stack->currentWidget() == this;
}

// A page covered by another is not popped, as the pop would hit the page on top.
void IncomingCallScreen::_close()
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        deleteLater();
    else if (_isCurrentPage())
        navigator->pop();
}

void IncomingCallScreen::keyPressEvent(QKeyEvent* event)
{
    // Only the page's own buttons leave it.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting the event stops it here; ignored, it would travel on to the parent widgets.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void IncomingCallScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        // The mouse's back button is held here for the same reason; other buttons go to the base
        // class.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void IncomingCallScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(CallLook::stage));
}

} // namespace quorvel
