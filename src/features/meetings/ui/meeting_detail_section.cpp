/*
 * Keeps what a meeting-page section is given and passes its short messages to one shared host; the
 * context widget is also the QObject parent, so it deletes the section.
 */
#include "features/meetings/ui/meeting_detail_section.h"

#include "core/widgets/bottom_message_host.h"

namespace quorvel {

MeetingDetailSection::MeetingDetailSection(ProviderScope& scope, MeetingDetailHost& host, QString meetingId,
                                           QWidget* context)
    : QObject(context)
    , _scope(scope)
    , _host(host)
    , _meetingId(std::move(meetingId))
    , _context(context)
{
}

void MeetingDetailSection::showMessage(const QString& text)
{
    rootScaffoldMessengerKey.showMessage(text);
}

} // namespace quorvel
