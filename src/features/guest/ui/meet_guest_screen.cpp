/*
 * Builds the host page as a heading over a placeholder note, both laid out inside the scaffold's
 * body; the options are kept for the accessors and supply the heading's text.
 */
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

MeetGuestScreen::MeetGuestScreen(ProviderScope&, MeetGuestOptions options, QWidget* parent)
    : PageScaffold(L10n::t(u"Guest call"_s), new QWidget, {}, parent)
    , _options(std::move(options))
{
    setObjectName(u"meetGuestScreen"_s);
    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    // Read from the member, since the parameter has been moved from by now.
    const auto& preset = _options.presetSession;
    // A preset session without a title falls back to the link code, as does a missing session;
    // with neither, the heading is empty.
    const QString title =
        preset && !preset->invite.title.isEmpty() ? preset->invite.title : _options.resumeCode;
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
