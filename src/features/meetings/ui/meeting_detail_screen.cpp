#include "features/meetings/ui/meeting_detail_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingDetailScreen::MeetingDetailScreen(MeetingInvitation invitation,
                                         std::optional<AdditionalAccessGrant> accessGrant, QWidget* parent)
    : PageScaffold(invitation.meetingTitle.trimmed().isEmpty() ? L10n::t(u"Meeting"_s)
                                                               : invitation.meetingTitle,
                   placeholderNote(u"The meeting's details, answers, agenda and pack are shown here once the "
                                   u"meeting detail screen is built."_s),
                   {}, parent)
    , _invitation(std::move(invitation))
    , _accessGrant(std::move(accessGrant))
{
    setObjectName(u"meetingDetailScreen"_s);
}

} // namespace quorvel
