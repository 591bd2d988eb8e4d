/*
 * Fills the shell with a single placeholder page whose action signs the user out through the auth
 * controller.
 */
#include "features/home/ui/home_shell.h"

#include "core/state/providers.h"
#include "core/util/async.h"
#include "core/widgets/placeholder_page.h"
#include "features/auth/auth_providers.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

HomeShell::HomeShell(ProviderScope& scope, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"homeShell"_s);
    // The action captures the scope by reference, so the scope must outlive the page. It signs out
    // at once, without asking.
    _page = new PlaceholderPage(
        scope, u"Home"_s,
        u"The home shell comes here: meetings, resolutions, documents, messages and the member's profile."_s,
        PlaceholderPage::Action{u"Sign out"_s,
                                [&scope] { spawn(scope.read(authControllerProvider.notifier).signOut()); }},
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_page);
}

} // namespace quorvel
