// The meeting draft parser over any text, at a fixed "now" on the eve of a change to summer time: it
// must end, give a title taken from the text as spoken and trimmed, and a start that is a valid time
// between the start of today and the furthest relative time it reads (999 hours ahead).
#include "features/assistant/ask_quorvel_intent.h"

#include "fuzz_support.h"

#include <QTimeZone>

using namespace quorvel;

namespace {

QDateTime fixedNow()
{
    const QTimeZone berlin("Europe/Berlin");
    const QDate eve(2025, 3, 29);
    return berlin.isValid() ? QDateTime(eve, QTime(10, 0), berlin) : QDateTime(eve, QTime(10, 0), Qt::UTC);
}

void check(const QString& text)
{
    static const QDateTime now = fixedNow();
    static const QDateTime earliest = now.date().startOfDay(now.timeZone());
    static const QDateTime latest = now.addSecs(999 * 3600);
    const MeetingDraft draft = parseMeetingDraft(text, now);
    if (draft.title != draft.title.trimmed())
        fuzz::fail("title not trimmed", draft.title);
    if (!text.contains(draft.title))
        fuzz::fail("title not taken from the text", draft.title);
    if (draft.hasTitle() == draft.title.isEmpty())
        fuzz::fail("hasTitle disagrees with the title", draft.title);
    if (draft.when) {
        if (!draft.when->isValid())
            fuzz::fail("an invalid start", text);
        if (*draft.when < earliest || *draft.when > latest)
            fuzz::fail("a start out of range", draft.when->toString(Qt::ISODate));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(QString::fromUtf8(fuzz::bytes(data, size)));
    check(fuzz::utf16(data, size));
    return 0;
}
