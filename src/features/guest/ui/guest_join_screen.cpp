#include "features/guest/ui/guest_join_screen.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/placeholder_page.h"
#include "core/widgets/text_style.h"
#include "domain/organization.h"
#include "features/organisation/organisation_providers.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

bool isSavedOrganisation(const QList<Organization>& saved, const QString& server)
{
    const QString wanted = normalizeOrgUrl(server);
    for (const Organization& org : saved) {
        if (normalizeOrgUrl(org.url) == wanted || normalizeOrgUrl(org.apiUrl) == wanted)
            return true;
    }
    return false;
}

KitText* lineOf(const QString& name, const QString& text, QWidget* parent)
{
    auto* line = new KitText(
        text, TextStyle::body, [] { return KitPalette::current().title; }, parent);
    line->setObjectName(name);
    return line;
}

} // namespace

GuestJoinScreen::GuestJoinScreen(ProviderScope& scope, QWidget* parent)
    : GuestJoinScreen(scope, std::nullopt, parent)
{
}

GuestJoinScreen::GuestJoinScreen(ProviderScope& scope, std::optional<GuestCallLink> link, QWidget* parent)
    : PageScaffold(L10n::t(u"Join a call with a code"_s), new QWidget, {}, parent)
    , _link(std::move(link))
{
    setObjectName(u"guestJoinScreen"_s);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    column->setSpacing(Space::lg);
    if (_link) {
        column->addWidget(lineOf(u"guestJoinCode"_s, L10n::f(u"Code: {0}"_s, {_link->code}), body()));
        if (!_link->title.isEmpty())
            column->addWidget(lineOf(u"guestJoinTitle"_s, _link->title, body()));
        if (!_link->host.isEmpty())
            column->addWidget(lineOf(u"guestJoinHost"_s, L10n::f(u"Hosted by {0}"_s, {_link->host}), body()));
        if (!_link->server.isEmpty() &&
            !isSavedOrganisation(scope.read(organizationsProvider), _link->server)) {
            _serverConfirmed = false;
            _serverWarning = new QWidget(body());
            _serverWarning->setObjectName(u"guestJoinServerWarning"_s);
            auto* warning = new QVBoxLayout(_serverWarning);
            warning->setContentsMargins(0, 0, 0, 0);
            auto* text = new KitText(
                L10n::f(u"This link sends your code to {0}, which is not one of your organisations. "
                        u"Continue only if you trust this server."_s,
                        {_link->server}),
                TextStyle::body, [] { return KitPalette::current().danger; }, _serverWarning);
            text->setObjectName(u"guestJoinServer"_s);
            warning->addWidget(text);
            QPushButton* accept = KitButton::outlined(L10n::t(u"Use this server"_s), _serverWarning);
            accept->setObjectName(u"guestJoinUseServer"_s);
            connect(accept, &QPushButton::clicked, this, &GuestJoinScreen::_confirmServer);
            warning->addWidget(accept, 0, Qt::AlignLeading);
            column->addWidget(_serverWarning);
        }
    }
    column->addWidget(
        placeholderNote(u"Joining a guest call with the code from an invitation comes here once guest "
                        "calls are built: the server, the code and the lobby."_s),
        1);
}

void GuestJoinScreen::_confirmServer()
{
    _serverConfirmed = true;
    if (_serverWarning)
        _serverWarning->hide();
}

} // namespace quorvel
