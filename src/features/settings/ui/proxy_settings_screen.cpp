/*
 * Builds the proxy form, fills it from the configuration in use, and lets the user test or save
 * what is typed. Both actions take the same path: the fields become a ProxyConfig, an unusable one
 * is refused with a message, the busy flag goes up, and a coroutine gets its own copy of the form.
 * The coroutines hold the page through a QPointer and look at it again after their await, since
 * the page may be gone by then. Testing probes the typed values without saving them, while a
 * completed save also asks the navigator to close the page.
 */
#include "features/settings/ui/proxy_settings_screen.h"

#include "core/config/api_base_url_provider.h"
#include "core/l10n/l10n.h"
#include "core/network/proxy_config_provider.h"
#include "core/network/proxy_probe.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_badge.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/password_eye.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/result_box.h"
#include "core/widgets/switch_card.h"
#include "core/widgets/text_style.h"
#include "core/widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kPortFieldWidth = 112;
constexpr double kProxySettingsDisabledOpacity = 0.5;
// The hint of the host field: an address of the kind people type there.
const QString kHostExample = u"proxy.example.com"_s;

// A field's label above it.
KitText* fieldLabel(const QString& text, QWidget* parent)
{
    return new KitText(
        text, TextStyle::labelSemibold, [] { return KitPalette::theme().scheme.onSurfaceVariant; }, parent);
}

QLineEdit* textField(const QString& objectName, const QString& hint, Qt::InputMethodHints hints,
                     QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(hints);
    field->setFixedHeight(Size::control);
    return field;
}

// The returned layout has no parent yet, so the caller must add it to another layout. The
// accessible name is taken from the label once, so a later change of the label's text would not
// reach it.
QVBoxLayout* labelled(KitText* label, QLineEdit* field)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(Space::sm);
    column->addWidget(label);
    column->addWidget(field);
    // The label above a field is its name to assistive tools.
    field->setAccessibleName(label->text());
    return column;
}

} // namespace

ProxySettingsScreen::ProxySettingsScreen(ProviderScope& scope, QWidget* parent)
    : PageScaffold(L10n::t(u"Proxy & connection"_s), new KitScrollArea, {}, parent)
    , _scope(scope)
{
    setObjectName(u"proxySettingsScreen"_s);
    auto* content =
        new CenteredColumn(ContentWidth::formWide, QMargins(Space::xxl, Space::xxl, Space::xxl, Space::huge));
    // The cast relies on body() being the KitScrollArea handed to the base class above; passing
    // another kind of body means changing this line too.
    static_cast<KitScrollArea*>(body())->setContent(content);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();
    // Gaps are added by hand between the parts, so each can differ and the one under the test
    // result can vanish with it.
    column->setSpacing(0);

    auto* explanation = new KitText(
        L10n::t(u"Route Quorvel through an HTTP proxy when your network requires one. Applies to sign-in, "
                "data, meetings, chat, calls and downloads."_s),
        TextStyle::body, [] { return KitPalette::theme().scheme.onSurfaceVariant; }, host);
    explanation->setObjectName(u"proxyExplanation"_s);
    column->addWidget(explanation);
    column->addSpacing(Space::xl + Space::xs);

    // The switch.
    auto* toggle = new ToggleSwitch(nullptr);
    toggle->setObjectName(u"proxySwitch"_s);
    toggle->setAccessibleName(L10n::t(u"Use a proxy"_s));
    _switch = toggle;
    auto* switchCard = new SwitchCard(toggle, host);
    switchCard->setObjectName(u"proxySwitchCard"_s);
    auto* switchRow = new QHBoxLayout(switchCard);
    switchRow->setContentsMargins(Space::xl, Space::lgPlus, Space::xl, Space::lgPlus);
    switchRow->setSpacing(Space::lgPlus);
    switchRow->addWidget(new AppIconBadge(AppIcon::server, KitPalette::current().primary,
                                          AppIconBadge::kDefaultSize, switchCard),
                         0, Qt::AlignVCenter);
    auto* switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(Space::xxs);
    switchTexts->addWidget(new KitText(L10n::t(u"Use a proxy"_s), TextStyle::bodyLargeSemibold,
                                       KitPalette::currentTitle, switchCard));
    switchTexts->addWidget(new KitText(L10n::t(u"HTTP / HTTPS proxy (CONNECT)"_s), TextStyle::label,
                                       KitPalette::currentMuted, switchCard));
    switchRow->addLayout(switchTexts, 1);
    switchRow->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addWidget(switchCard);
    column->addSpacing(Space::lg);

    // The four fields.
    _fields = new KitCard(host);
    _fields->setObjectName(u"proxyFields"_s);
    auto* fieldColumn = new QVBoxLayout(_fields);
    fieldColumn->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl + Space::xxs);
    fieldColumn->setSpacing(Space::lgPlus);
    const Qt::InputMethodHints plain = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    _host = textField(u"proxyHost"_s, kHostExample, plain | Qt::ImhUrlCharactersOnly, _fields);
    _port = textField(u"proxyPort"_s, u"8080"_s, Qt::ImhDigitsOnly, _fields);
    // The input hint only advises on-screen keyboards; the validator is what keeps typed letters
    // out. It accepts empty text, so the port can be cleared, and it sets no upper limit: 99999
    // can be typed.
    _port->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), _port));
    _port->setFixedWidth(kPortFieldWidth);
    auto* addressRow = new QHBoxLayout;
    addressRow->setSpacing(Space::lg);
    addressRow->addLayout(labelled(fieldLabel(L10n::t(u"Proxy host"_s), _fields), _host), 1);
    addressRow->addLayout(labelled(fieldLabel(L10n::t(u"Port"_s), _fields), _port), 0);
    fieldColumn->addLayout(addressRow);
    _user = textField(u"proxyUser"_s, {}, plain, _fields);
    fieldColumn->addLayout(labelled(fieldLabel(L10n::t(u"Username (optional)"_s), _fields), _user));
    _password = textField(u"proxyPassword"_s, {}, plain | Qt::ImhSensitiveData | Qt::ImhHiddenText, _fields);
    _password->setEchoMode(QLineEdit::Password);
    _eye = addPasswordEye(_password, EyeStroke::whileShown);
    _eye->setObjectName(u"proxyPasswordEye"_s);
    fieldColumn->addLayout(labelled(fieldLabel(L10n::t(u"Password (optional)"_s), _fields), _password));
    // The effect belongs to _fields once it is set there. _switchChanged casts the card's effect
    // back to this type, so the card must keep a QGraphicsOpacityEffect.
    auto* fade = new QGraphicsOpacityEffect(_fields);
    fade->setOpacity(1.0);
    _fields->setGraphicsEffect(fade);
    column->addWidget(_fields);
    column->addSpacing(Space::xl);

    // The last test's outcome, with its gap to the buttons only while it shows.
    _resultSlot = new QWidget(host);
    auto* slotColumn = new QVBoxLayout(_resultSlot);
    slotColumn->setContentsMargins(0, 0, 0, Space::xl);
    auto* result = new ResultBox(_resultSlot);
    result->setObjectName(u"proxyTestResult"_s);
    result->label()->setObjectName(u"proxyTestResultText"_s);
    _result = result;
    _resultLabel = result->label();
    slotColumn->addWidget(result);
    _resultSlot->hide();
    column->addWidget(_resultSlot);

    // The actions.
    const QString testLabel = L10n::t(u"Test connection"_s);
    _testButton = KitButton::outlined(testLabel, host);
    _testButton->setObjectName(u"proxyTest"_s);
    _testButton->setMinimumHeight(KitPalette::theme().filledButtonMinHeight);
    _testFace = new BusyButtonFace(_testButton, testLabel, AppIcon::sync);
    const QString saveLabel = L10n::t(u"Save"_s);
    _saveButton = KitButton::filled(saveLabel, host);
    _saveButton->setObjectName(u"proxySave"_s);
    _saveFace = new BusyButtonFace(_saveButton, saveLabel);
    connect(_testButton, &QPushButton::clicked, this, &ProxySettingsScreen::_test);
    connect(_saveButton, &QPushButton::clicked, this, &ProxySettingsScreen::_save);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(Space::lg);
    actions->addWidget(_testButton, 1);
    actions->addWidget(_saveButton, 1);
    column->addLayout(actions);
    column->addStretch(1);

    // The form starts from the settings in use.
    const ProxyConfig saved = scope.read(proxyConfigProvider);
    _host->setText(saved.host);
    // A port below 1 shows as an empty field, so the hint appears instead of a 0. _current() turns
    // the empty field back into 0, which keeps the round trip stable.
    _port->setText(saved.port >= 1 ? QString::number(saved.port) : QString());
    _user->setText(saved.user);
    _password->setText(saved.password);
    // Set before the signal is connected, so filling the form does not run the handler.
    _switch->setChecked(saved.enabled);
    connect(_switch, &QAbstractButton::toggled, this, &ProxySettingsScreen::_switchChanged);
    // Called by hand because toggled fires only on a change: a saved "off" leaves the new switch
    // as it was, and the fields would stay enabled and fully opaque. It touches the card, its
    // effect and the result slot, so it has to come after all three are built.
    _switchChanged(saved.enabled);
}

QString ProxySettingsScreen::resultText() const
{
    // isVisibleTo asks whether the slot would show if the page did, so the answer is right even
    // while the page itself is not on screen. The label keeps its old text after hiding, hence the
    // check.
    return _resultSlot->isVisibleTo(this) ? _resultLabel->text() : QString();
}

ProxyConfig ProxySettingsScreen::_current() const
{
    bool isNumber = false;
    // toInt reports failure for empty text and for numbers too big for an int, so "" and
    // "99999999999" both give port 0, while " 8080 " gives 8080.
    const int port = _port->text().trimmed().toInt(&isNumber);
    return {.enabled = _switch->isChecked(),
            .host = _host->text().trimmed(),
            .port = isNumber ? port : 0,
            .user = _user->text().trimmed(),
            .password = _password->text()};
}

// Returns true when the form was refused and the caller must stop. With the switch off anything
// passes, even an empty host, so a half-filled proxy can be saved as disabled.
bool ProxySettingsScreen::_refuseInvalid(const ProxyConfig& form)
{
    if (!form.enabled || form.isActive())
        return false;
    rootScaffoldMessengerKey.showMessage(L10n::t(u"Enter a valid proxy host and port."_s));
    return true;
}

void ProxySettingsScreen::_switchChanged(bool enabled)
{
    // Disabling the card disables every field inside it; the opacity only makes that visible.
    _fields->setEnabled(enabled);
    static_cast<QGraphicsOpacityEffect*>(_fields->graphicsEffect())
        ->setOpacity(enabled ? 1.0 : kProxySettingsDisabledOpacity);
    // An outcome shown before the switch moved no longer describes the form.
    _clearResult();
}

void ProxySettingsScreen::_save()
{
    const ProxyConfig form = _current();
    if (_refuseInvalid(form))
        return;
    // Raised before the coroutine starts: if it finished without suspending, raising the flag
    // afterwards would undo its reset and leave both buttons disabled.
    _setSaving(true);
    // The notifier is looked up here, so the coroutine needs nothing from the page until it has
    // checked that the page still exists.
    spawn(_runSave(this, &_scope.read(proxyConfigProvider.notifier), form));
}

QCoro::Task<> ProxySettingsScreen::_runSave(QPointer<ProxySettingsScreen> page, ProxyConfigNotifier* notifier,
                                            ProxyConfig form)
{
    // A failure goes on to the handler of uncaught errors; the page stays as it is.
    co_await notifier->save(form);
    if (!page)
        co_return;
    page->_setSaving(false);
    rootScaffoldMessengerKey.showMessage(L10n::t(u"Proxy settings saved."_s));
    PageNavigator::maybePop(page);
}

void ProxySettingsScreen::_test()
{
    const ProxyConfig form = _current();
    if (_refuseInvalid(form))
        return;
    _setTesting(true);
    // Hides the previous outcome so it can't be taken for that of the running test.
    _clearResult();
    spawn(_runTest(this, form, QUrl(_scope.read(apiBaseUrlProvider))));
}

QCoro::Task<> ProxySettingsScreen::_runTest(QPointer<ProxySettingsScreen> page, ProxyConfig form, QUrl server)
{
    // Works on the copy taken at the click, so edits made during the probe don't affect it. An
    // empty optional means success; otherwise it holds the text to show.
    const std::optional<QString> failure = co_await probeProxy(form, server);
    if (!page)
        co_return;
    page->_setTesting(false);
    if (failure)
        page->_showResult(false, *failure);
    else
        page->_showResult(true, L10n::t(u"Reached the server successfully."_s));
}

void ProxySettingsScreen::_setTesting(bool testing)
{
    _testing = testing;
    _testFace->setBusy(testing);
    _updateButtons();
}

void ProxySettingsScreen::_setSaving(bool saving)
{
    _saving = saving;
    _saveFace->setBusy(saving);
    _updateButtons();
}

// Derives both buttons from both flags, so clearing one flag can't enable a button while the other
// action runs. Call it after every change to either flag.
void ProxySettingsScreen::_updateButtons()
{
    // One outcome at a time: neither action starts while the other runs.
    const bool busy = _testing || _saving;
    _testButton->setEnabled(!busy);
    _saveButton->setEnabled(!busy);
}

void ProxySettingsScreen::_showResult(bool success, const QString& text)
{
    _resultSuccess = success;
    // The cast holds because the constructor stores a ResultBox in _result.
    static_cast<ResultBox*>(_result)->present(success, text);
    _resultSlot->show();
}

// Only hides the slot: the label's text and _resultSuccess keep their last values until the next
// result.
void ProxySettingsScreen::_clearResult()
{
    _resultSlot->hide();
}

} // namespace quorvel
