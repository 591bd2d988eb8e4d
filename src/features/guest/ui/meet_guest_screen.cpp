#include "features/guest/ui/meet_guest_screen.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/placeholder_page.h"
#include "core/widgets/text_style.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

MeetGuestScreen::MeetGuestScreen(ProviderScope&, QString resumeCode, std::optional<HostSession> presetSession,
                                 QWidget* parent)
    : PageScaffold(L10n::t(u"Guest call"_s), new QWidget, {}, parent)
    , _resumeCode(std::move(resumeCode))
    , _presetSession(std::move(presetSession))
{
    setObjectName(u"meetGuestScreen"_s);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    const QString title = _presetSession && !_presetSession->invite.title.isEmpty()
                              ? _presetSession->invite.title
                              : _resumeCode;
    auto* heading = new KitText(
        title, TextStyle::titleBold, [] { return KitPalette::current().title; }, body());
    heading->setObjectName(u"meetGuestTitle"_s);
    heading->setHeading(true);
    column->addWidget(heading);
    column->addWidget(
        placeholderNote(u"Hosting a guest call comes here once guest calls are built: the lobby, the "
                        "guests and the media room of the session resumed from the link."_s),
        1);
}

} // namespace quorvel
