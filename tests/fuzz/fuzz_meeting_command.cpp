// The in-meeting command parser with its suggestions, choice numbers and reactions over any text: it
// must end, carry an argument only for the actions that take one, offer at most two distinct labels,
// read a choice number from 1 to 9 and always name one of the six reactions.
#include "features/assistant/ask_quorvel_intent.h"

#include "fuzz_support.h"

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

bool takesArgument(MeetingAction a)
{
    switch (a) {
    case MeetingAction::inviteParticipant:
    case MeetingAction::addWhiteboard:
    case MeetingAction::startVote:
    case MeetingAction::recordDecision:
    case MeetingAction::sendChat:
    case MeetingAction::react:
        return true;
    default:
        return false;
    }
}

void check(const QString& text)
{
    const MeetingCommand command = parseMeetingCommandEx(text);
    if (command.action < MeetingAction::muteMic || command.action > MeetingAction::unknown)
        fuzz::fail("action out of range", text);
    if (!command.arg.isEmpty() && !takesArgument(command.action))
        fuzz::fail("an argument for an action that takes none", text);
    if (command.action == MeetingAction::react && command.arg != intent_detail::_normalize(text))
        fuzz::fail("a reaction without its utterance", text);
    if (command.arg != command.arg.trimmed())
        fuzz::fail("argument not trimmed", command.arg);

    for (const bool arabic : {false, true}) {
        const QStringList labels = suggestCommands(text, meetingCommandCatalog(), arabic);
        if (labels.size() > 2 || (labels.size() == 2 && labels[0] == labels[1]))
            fuzz::fail("suggestions repeated or too many", labels.join(u'|'));
    }

    if (const std::optional<int> n = parseSelectionNumber(text); n && (*n < 1 || *n > 9))
        fuzz::fail("a choice number out of range", text);

    static const QStringList reactions = {u"\u2764\uFE0F"_s, u"\U0001F44F"_s, u"\U0001F604"_s,
                                          u"\U0001F389"_s,   u"\U0001F914"_s, u"\U0001F44D"_s};
    if (!reactions.contains(emojiForReaction(text)))
        fuzz::fail("an unknown reaction", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(QString::fromUtf8(fuzz::bytes(data, size)));
    check(fuzz::utf16(data, size));
    return 0;
}
