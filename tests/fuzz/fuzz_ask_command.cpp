// The home command parser and the suggestions over any text: it must end, give an intent whose parts
// fit its action (a query only where the action works on one, already in normalised form), and offer
// at most two distinct labels of the catalogue.
#include "features/assistant/ask_quorvel_intent.h"

#include "fuzz_support.h"

using namespace quorvel;

namespace {

// Compared with the parsed intent in both directions, so an action missing from this list fails as
// soon as the parser gives it a query, and a listed one fails when its query is absent.
bool takesQuery(AskAction a)
{
    switch (a) {
    case AskAction::joinMeeting:
    case AskAction::startMeeting:
    case AskAction::searchDocs:
    case AskAction::voteResolution:
    case AskAction::completeTask:
    case AskAction::rsvpMeeting:
    case AskAction::readAgenda:
        return true;
    default:
        return false;
    }
}

void checkSuggestions(const QString& text, const QList<CommandInfo>& catalog, bool arabic)
{
    const QStringList labels = suggestCommands(text, catalog, arabic);
    if (labels.size() > 2)
        fuzz::fail("more than two suggestions", labels.join(u'|'));
    if (labels.size() == 2 && labels[0] == labels[1])
        fuzz::fail("a suggestion repeated", labels[0]);
    for (const QString& label : labels) {
        // Labels are matched only in the language asked for: an English label offered for an
        // Arabic request counts as unknown.
        const bool known = std::any_of(catalog.begin(), catalog.end(), [&](const CommandInfo& c) {
            return (arabic ? c.labelAr : c.label) == label;
        });
        if (!known)
            fuzz::fail("a suggestion outside the catalogue", label);
    }
}

void check(const QString& text)
{
    const AskIntent intent = parseAskCommand(text);
    // Relies on createMeeting being the lowest enumerator and unknown the highest; an action
    // placed outside them would be reported here.
    if (intent.action < AskAction::createMeeting || intent.action > AskAction::unknown)
        fuzz::fail("action out of range", text);
    if (intent.query.has_value() != takesQuery(intent.action))
        fuzz::fail("query present for the wrong action", text);
    // Normalising a second time must change nothing, which shows that the query was already in
    // that form.
    if (intent.query && intent_detail::_normalize(*intent.query) != *intent.query)
        fuzz::fail("query not in normalised form", *intent.query);
    const bool choosing =
        intent.action == AskAction::voteResolution || intent.action == AskAction::rsvpMeeting;
    // Fails both ways: a vote or RSVP with an empty choice gives true == true, any other action
    // with a choice gives false == false.
    if (intent.choice.isEmpty() == choosing)
        fuzz::fail("choice present for the wrong action", text);
    if ((intent.module != AskModule::none) != (intent.action == AskAction::openModule))
        fuzz::fail("module present for the wrong action", text);
    if (intent_detail::_normalize(text).isEmpty() && intent.action != AskAction::unknown)
        fuzz::fail("an empty utterance understood", text);
    checkSuggestions(text, homeCommandCatalog(), false);
    checkSuggestions(text, homeCommandCatalog(), true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same bytes are tried under two readings. UTF-16 takes two bytes a unit, so 5 bytes give
    // 2 units and the last byte is dropped.
    check(QString::fromUtf8(fuzz::bytes(data, size)));
    check(fuzz::utf16(data, size));
    return 0;
}
