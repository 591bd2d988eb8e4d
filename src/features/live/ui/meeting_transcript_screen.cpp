#include "features/live/ui/meeting_transcript_screen.h"

#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

MeetingTranscriptScreen::MeetingTranscriptScreen(QString meetingId, QString meetingTitle, QWidget* parent)
    : PageScaffold(
          meetingTitle,
          placeholderNote(
              u"The meeting's transcript is shown here once the live workspace's transcript is built."_s),
          {}, parent)
    , _meetingId(std::move(meetingId))
{
    setObjectName(u"meetingTranscriptScreen"_s);
}

} // namespace quorvel
