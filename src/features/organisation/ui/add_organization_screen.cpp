/*
 * Builds a form with one address field and two modes, and turns the typed address into an
 * Organization for the listeners of organizationConfirmed. The button and the Return key both
 * enter _continue, which checks the text, marks the page busy and starts the coroutine _confirm.
 * There the address is either parsed locally by _direct or resolved through the repository. The
 * outcome comes back to the page as an error text, or as the signal followed by closing.
 */
#include "features/organisation/ui/add_organization_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_mark.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_error_panel.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/text_style.h"
#include "features/organisation/org_resolve_exception.h"
#include "features/organisation/organisation_providers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kAddOrganizationMarkHeight = 72;
// Examples of what people type in each mode; addresses, so not translated.
const QString kOrganizationExample = u"https://board.example.com"_s;
const QString kDirectExample = u"https://api.example.com"_s;

} // namespace

AddOrganizationScreen::AddOrganizationScreen(ProviderScope& scope, QWidget* parent)
    : PageScaffold(L10n::t(u"Add organization"_s), new KitScrollArea, {}, parent)
    , _scope(scope)
{
    setObjectName(u"addOrganizationScreen"_s);
    auto* content =
        new CenteredColumn(ContentWidth::form, QMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::huge));
    // body() is the KitScrollArea handed to the PageScaffold constructor above, which is what
    // makes this static_cast valid; the two must change together.
    static_cast<KitScrollArea*>(body())->setContent(content);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();
    column->setSpacing(0);

    column->addWidget(new AppMark(kAddOrganizationMarkHeight, AppIcon::none, host), 0, Qt::AlignHCenter);
    column->addSpacing(Space::xxl);
    _heading = new KitText(
        {}, TextStyle::titleLargeBold, [] { return KitPalette::current().title; }, host);
    _heading->setObjectName(u"addOrganizationHeading"_s);
    column->addWidget(_heading);
    column->addSpacing(Space::sm);
    _help = new KitText(
        {}, TextStyle::body, [] { return KitPalette::current().muted; }, host);
    _help->setObjectName(u"addOrganizationHelp"_s);
    column->addWidget(_help);
    column->addSpacing(Space::xlPlus);

    _field = kitLineEdit(u"organizationAddress"_s, QString(),
                         Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase, host,
                         AppIcon::link, Size::controlLarge);
    // Return does not go through the button, so disabling the button does not stop it; the _busy
    // test in _continue does.
    connect(_field, &QLineEdit::returnPressed, this, &AddOrganizationScreen::_continue);
    column->addWidget(_field);
    column->addSpacing(Space::lg);

    _error = new KitErrorPanel(host);
    _error->setObjectName(u"addOrganizationError"_s);
    column->addWidget(_error);
    column->addSpacing(Space::lg);

    const QString continueLabel = L10n::t(u"Continue"_s);
    _continueButton = KitButton::filled(continueLabel, host);
    _continueButton->setObjectName(u"addOrganizationContinue"_s);
    _continueFace = new BusyButtonFace(_continueButton, continueLabel);
    connect(_continueButton, &QPushButton::clicked, this, &AddOrganizationScreen::_continue);
    column->addWidget(_continueButton);
    column->addSpacing(Space::md);

    _modeSwitch = KitButton::text(QString(), host);
    _modeSwitch->setObjectName(u"addOrganizationMode"_s);
    _modeSwitch->setIcon(AppIcon::icon(AppIcon::tune, [] { return KitPalette::current().primary; }));
    connect(_modeSwitch, &QPushButton::clicked, this, &AddOrganizationScreen::_flipMode);
    column->addWidget(_modeSwitch, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The heading, the help and the mode switch were created without text, so this first call
    // fills them for the initial mode.
    _showMode();
}

void AddOrganizationScreen::showEvent(QShowEvent* event)
{
    PageScaffold::showEvent(event);
    // The address is what the page is for: the field has the focus whenever the page comes up.
    _field->setFocus();
}

QString AddOrganizationScreen::errorText() const
{
    return _error->text();
}

void AddOrganizationScreen::_showMode()
{
    _heading->setText(_directMode ? L10n::t(u"API server URL"_s) : L10n::t(u"Organization address"_s));
    _help->setText(_directMode ? L10n::t(u"Connect directly to a Vesk.Api server (developer / on-premise)."_s)
                               : L10n::t(u"Enter the Quorvel address given to you by your administrator."_s));
    _field->setPlaceholderText(_directMode ? kDirectExample : kOrganizationExample);
    _field->setAccessibleName(_heading->text());
    _modeSwitch->setText(_directMode ? L10n::t(u"Use an organization address instead"_s)
                                     : L10n::t(u"Advanced: connect to a server directly"_s));
}

// Keeps the typed text, so an address entered in the wrong mode need not be typed again. The error
// goes because it was about the other mode's kind of address.
void AddOrganizationScreen::_flipMode()
{
    _directMode = !_directMode;
    _error->setText({});
    _showMode();
}

void AddOrganizationScreen::_setBusy(bool busy)
{
    // The field stays editable meanwhile; the running request works on the copy of the text taken
    // in _continue.
    _busy = busy;
    _continueButton->setEnabled(!busy);
    _continueFace->setBusy(busy);
    _modeSwitch->setEnabled(!busy);
}

void AddOrganizationScreen::_continue()
{
    if (_busy)
        return;
    const QString text = _field->text().trimmed();
    if (text.isEmpty()) {
        _error->setText(_directMode ? L10n::t(u"Enter the API server URL."_s)
                                    : L10n::t(u"Enter the organization address."_s));
        return;
    }
    // Busy must be set before the coroutine starts. In direct mode _confirm has nothing to wait
    // for and runs to its end inside the call below, clearing the flag; setting it afterwards
    // would leave the page locked.
    _setBusy(true);
    _error->setText({});
    spawn(_confirm(this, text, _directMode));
}

// Both addresses get the same value and the host doubles as the name, since no server is asked for
// a better one. Both dates stay null. An address without a host is refused by throwing, which
// _confirm catches.
Organization AddOrganizationScreen::_direct(const QString& text)
{
    const QString address = normalizeOrgUrl(text);
    const QString host = addressHost(address);
    if (host.isEmpty())
        throw OrgResolveException(L10n::t(u"Enter a valid API server URL."_s));
    return {.url = address, .apiUrl = address, .customerName = host, .addedAt = {}, .lastUsedAt = {}};
}

// Static, with its arguments taken by value, because the page may be destroyed while resolve is
// pending: a member coroutine would then resume on a dead object. The QPointer turns null in that
// case.
QCoro::Task<> AddOrganizationScreen::_confirm(QPointer<AddOrganizationScreen> page, QString text,
                                              bool directMode)
{
    // Read before the first suspension, while the page still exists; the shared_ptr keeps the
    // repository alive until the answer is in.
    const std::shared_ptr<OrgRepository> repository = page->_scope.read(orgRepositoryProvider);
    std::optional<Organization> result;
    QString failure;
    try {
        if (directMode)
            result = _direct(text);
        else
            result = co_await repository->resolve(text);
    } catch (const OrgResolveException& e) {
        failure = e.message();
    } catch (...) {
        failure = L10n::t(u"Something went wrong. Check the address and try again."_s);
    }
    // The page went away during the wait: the outcome is dropped and nothing is emitted.
    if (!page)
        co_return;
    page->_setBusy(false);
    if (!result) {
        page->_error->setText(failure);
        co_return;
    }
    emit page->organizationConfirmed(*result);
    // A listener may have deleted the page during the signal, so the pointer is tested again.
    if (page)
        PageNavigator::maybePop(page);
}

} // namespace quorvel
