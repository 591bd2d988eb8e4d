/*
 * Builds a page that takes a server address and a pairing code and trades them for a signed-in
 * room session. The button and the Return key in the code field both lead to _pair, which checks
 * the trimmed input and starts _runPairing without waiting for it. That coroutine pairs first,
 * then changes the application's base URL, then signs in, and restores the earlier URL if the
 * sign-in fails. The _pairing flag ties these together: it keeps a second run out and goes with
 * the locked controls.
 */
#include "features/rooms/ui/room_pairing_screen.h"

#include "core/config/api_base_url_provider.h"
#include "core/errors/user_error_message.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/auth/auth_providers.h"
#include "features/rooms/room_providers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kPairingIconSize = 56;
// Extra pixels between characters, as it is applied as absolute spacing and not as a percentage.
constexpr double kCodeLetterSpacing = 4;

KitText* pairingCaption(const QString& text, QWidget* parent)
{
    return new KitText(text, TextStyle::labelSemibold, &KitPalette::currentTitle, parent);
}

} // namespace

RoomPairingScreen::RoomPairingScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(u"roomPairingScreen"_s);
    // Its texts are English whatever the interface's language, and read left to right.
    setLayoutDirection(Qt::LeftToRight);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new KitScrollArea(this);
    page->addWidget(scroll, 1);
    auto* content =
        new CenteredColumn(kMaxWidth, QMargins(Space::xxxl, Space::section, Space::xxxl, Space::xxl));
    scroll->setContent(content);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();
    column->setSpacing(0);
    // This stretch and the equal one after the last button share the spare height, which centres
    // the form vertically.
    column->addStretch(1);

    column->addWidget(
        new AppIconView(
            AppIcon::cast, kPairingIconSize, [] { return KitPalette::current().primary; }, host),
        0, Qt::AlignHCenter);
    column->addSpacing(Space::xl);
    auto* heading = new KitText(u"Set up this screen as a room display"_s, TextStyle::titleLargeBold,
                                &KitPalette::currentTitle, host);
    heading->setObjectName(u"roomPairingHeading"_s);
    heading->setHeading(true);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addSpacing(Space::md);
    auto* intro =
        new KitText(u"An administrator generates a pairing code in Quorvel (Settings → Room screens). "
                    "Enter it once to bind this screen to its meeting room."_s,
                    TextStyle::body, &KitPalette::mutedText, host);
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);
    column->addSpacing(Space::section);

    column->addWidget(pairingCaption(u"Server address"_s, host));
    column->addSpacing(Space::xs);
    _server = kitLineEdit(u"roomPairingServer"_s, u"Server address"_s,
                          Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText, host,
                          AppIcon::server, Size::controlLarge);
    _server->setPlaceholderText(u"https://…"_s);
    column->addWidget(_server);
    column->addSpacing(Space::xl);

    column->addWidget(pairingCaption(u"Pairing code"_s, host));
    column->addSpacing(Space::xs);
    // The uppercase hint only guides input methods. The typed text is not converted, and _pair
    // sends the code in the case it was entered.
    _code = kitLineEdit(u"roomPairingCode"_s, u"Pairing code"_s,
                        Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText, host, kNoGlyph, Size::controlLarge);
    _code->setAlignment(Qt::AlignCenter);
    // Starts from the field's own font so that its family stays; the changes count only once
    // setFont hands the copy back.
    QFont codeFont = _code->font();
    codeFont.setPixelSize(int(FontSize::titleLarge));
    codeFont.setWeight(QFont::DemiBold);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, kCodeLetterSpacing);
    _code->setFont(codeFont);
    connect(_code, &QLineEdit::returnPressed, this, &RoomPairingScreen::_pair);
    column->addWidget(_code);
    column->addSpacing(Space::lg);

    _error = new KitText(
        QString(), TextStyle::body, [] { return KitPalette::current().danger; }, host);
    _error->setObjectName(u"roomPairingError"_s);
    _error->setAlignment(Qt::AlignHCenter);
    _error->hide();
    column->addWidget(_error);
    column->addSpacing(Space::lg);

    const QString pairLabel = u"Pair this screen"_s;
    _pairButton = KitButton::filled(pairLabel, host);
    _pairButton->setObjectName(u"roomPairingPair"_s);
    _pairButton->setMinimumHeight(Size::controlLarge);
    _pairFace = new BusyButtonFace(_pairButton, pairLabel);
    connect(_pairButton, &QPushButton::clicked, this, &RoomPairingScreen::_pair);
    column->addWidget(_pairButton);
    column->addSpacing(Space::md);
    _back = KitButton::text(u"Back to sign in"_s, host);
    _back->setObjectName(u"roomPairingBack"_s);
    connect(_back, &QPushButton::clicked, this, &RoomPairingScreen::backRequested);
    column->addWidget(_back, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Read once and not watched, so a later change of the base URL does not overwrite what the
    // user has typed.
    const QString current = scope.read(apiBaseUrlProvider);
    if (!current.isEmpty())
        _server->setText(current);
    // Each call puts its second widget right after its first, so the three must run in this order
    // to give server, code, pair, back.
    setTabOrder(_server, _code);
    setTabOrder(_code, _pairButton);
    setTabOrder(_pairButton, _back);
}

// isHidden reflects the label's own hide and show, unlike isVisible, which is also false while the
// page is off screen. The error can therefore be read at any time.
QString RoomPairingScreen::errorText() const
{
    return _error->isHidden() ? QString() : _error->text();
}

void RoomPairingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _code->setFocus(Qt::OtherFocusReason);
}

void RoomPairingScreen::_pair()
{
    // A second run would change the base URL underneath the first.
    if (_pairing)
        return;
    const QString server = _server->text().trimmed();
    const QString code = _code->text().trimmed();
    // The address is checked first, so with both fields blank only its message appears. A field
    // holding just spaces counts as empty after trimming.
    if (server.isEmpty()) {
        _setError(QString::fromLatin1(kNoServer));
        return;
    }
    if (code.isEmpty()) {
        _setError(QString::fromLatin1(kNoCode));
        return;
    }
    // Must come before spawn: the coroutine runs at once up to its first wait, and a failure there
    // would reset the flag before it had been set.
    _setPairing(true);
    _setError({});
    spawn(_runPairing(this, server, code));
}

// Static, with the strings held by value, because the page can be destroyed during a wait. The
// QPointer then turns null, and the rest works without the page.
QCoro::Task<> RoomPairingScreen::_runPairing(QPointer<RoomPairingScreen> page, QString server, QString code)
{
    // The page still stands here, before the first wait. The scope gets its own reference because
    // the rollback needs it even when the page is gone.
    ProviderScope& scope = page->_scope;
    // Has to be read before setBaseUrl replaces it.
    const QString previousServer = scope.read(apiBaseUrlProvider);
    bool switched = false;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<RoomRepository> rooms = scope.read(roomRepositoryProvider);
        // The address is passed along because the base URL is still the old one; a refused code
        // thus leaves the application's server unchanged.
        RoomPairResult pairing = co_await rooms->pair(server, code);
        co_await scope.read(apiBaseUrlProvider.notifier).setBaseUrl(server);
        switched = true;
        co_await scope.read(authControllerProvider.notifier).signInAsRoom(std::move(pairing));
        // The route rules replace the page with the room's lobby; it stays busy until then.
        co_return;
    } catch (...) {
        // Carried out of the handler because a catch block may not contain co_await, which the
        // rollback needs.
        failure = std::current_exception();
    }
    // A display left on the new server without a session would sign in nowhere: go back to the old one.
    if (switched && !previousServer.isEmpty()) {
        // A failure to go back is swallowed so that the user sees the error that stopped the
        // pairing.
        try {
            co_await scope.read(apiBaseUrlProvider.notifier).setBaseUrl(previousServer);
        } catch (...) {
        }
    }
    if (!page)
        co_return;
    page->_setPairing(false);
    page->_setError(userErrorMessage(failure));
}

// Back is locked too, so the user cannot leave through it halfway through a change of server.
void RoomPairingScreen::_setPairing(bool pairing)
{
    _pairing = pairing;
    _pairFace->setBusy(pairing);
    _server->setEnabled(!pairing);
    _code->setEnabled(!pairing);
    _pairButton->setEnabled(!pairing);
    _back->setEnabled(!pairing);
}

// An empty text hides the label, which errorText in turn reports as no error.
void RoomPairingScreen::_setError(const QString& text)
{
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
}

} // namespace quorvel
