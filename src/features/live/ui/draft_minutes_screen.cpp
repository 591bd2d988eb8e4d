#include "features/live/ui/draft_minutes_screen.h"

#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

DraftMinutesScreen::DraftMinutesScreen(QString meetingId, QString meetingTitle, QWidget* parent)
    : PageScaffold(
          meetingTitle,
          placeholderNote(
              u"The meeting's draft minutes are shown here once the live workspace's minutes are built."_s),
          {}, parent)
    , _meetingId(std::move(meetingId))
{
    setObjectName(u"draftMinutesScreen"_s);
}

} // namespace quorvel
