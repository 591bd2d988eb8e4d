/*
 * Turns an agenda-approval status word into its label and its colour. Both methods test the same
 * four words in the same order, so a word added to one needs adding to the other, or its label and
 * colour would disagree.
 */
#include "features/meetings/ui/agenda_review_colors.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_palette.h"

using namespace Qt::StringLiterals;

namespace quorvel {

const QColor AgendaReviewScreenColors::kApproved = QColor::fromRgba(KitPalette::kGreen);
const QColor AgendaReviewScreenColors::kChangesRequested = QColor::fromRgba(KitPalette::kAmber);
const QColor AgendaReviewScreenColors::kRejected = QColor::fromRgba(KitPalette::kRed);
const QColor AgendaReviewScreenColors::kInReview = QColor::fromRgba(KitPalette::kBlue);

QString AgendaReviewScreenColors::statusLabel(const QString& word)
{
    if (word == u"Approved")
        return L10n::t(u"Approved"_s);
    if (word == u"ChangesRequested")
        return L10n::t(u"Changes requested"_s);
    if (word == u"Rejected")
        return L10n::t(u"Rejected"_s);
    if (word == u"InProgress")
        return L10n::t(u"In review"_s);
    return L10n::t(u"Not submitted"_s);
}

QColor AgendaReviewScreenColors::statusColor(const QString& word)
{
    if (word == u"Approved")
        return kApproved;
    if (word == u"ChangesRequested")
        return kChangesRequested;
    if (word == u"Rejected")
        return kRejected;
    if (word == u"InProgress")
        return kInReview;
    // Read on each call, unlike the four constants above, so the grey is that of the palette
    // current at that moment.
    return KitPalette::current().muted;
}

} // namespace quorvel
