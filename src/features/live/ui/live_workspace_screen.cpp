/*
 * Shows a titled placeholder page for a live meeting and keeps the meeting's id and organiser for
 * its accessors.
 */
#include "features/live/ui/live_workspace_screen.h"

#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// The title goes to the base class alone, while the id and organiser are moved into members.
LiveWorkspaceScreen::LiveWorkspaceScreen(QString meetingId, QString meetingTitle, QString organizerName,
                                         QWidget* parent)
    : PageScaffold(
          meetingTitle,
          placeholderNote(u"The live meeting (agenda, pack, votes, chat and media) runs here once the "
                          u"live workspace is built."_s),
          {}, parent)
    , _meetingId(std::move(meetingId))
    , _organizerName(std::move(organizerName))
{
    setObjectName(u"liveWorkspaceScreen"_s);
}

} // namespace quorvel
