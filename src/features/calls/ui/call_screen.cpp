/*
 * Builds the page shown for a call, a placeholder note that names the caller and the call.
 */
#include "features/calls/ui/call_screen.h"

#include "core/l10n/l10n.h"
#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// The base class is initialised first, so the note reads the name and id before the members move
// from them.
CallScreen::CallScreen(QString callId, QString threadId, QString callerName, bool video, QWidget* parent)
    : PageScaffold(L10n::t(u"Call"_s),
                   placeholderNote(u"The call with %1 (call %2) opens here once calls are built."_s.arg(
                       callerName, callId)),
                   {}, parent)
    , _callId(std::move(callId))
    , _threadId(std::move(threadId))
    , _callerName(std::move(callerName))
    , _video(video)
{
    setObjectName(u"callScreen"_s);
}

} // namespace quorvel
