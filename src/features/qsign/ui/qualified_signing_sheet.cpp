#include "features/qsign/ui/qualified_signing_sheet.h"

#include "core/l10n/l10n.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/placeholder_page.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

QualifiedSigningSheet::QualifiedSigningSheet(QString meetingId, QWidget* parent)
    : QWidget(parent)
    , _meetingId(std::move(meetingId))
{
    setObjectName(u"qualifiedSigningSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(12);
    auto* title = new KitText(
        L10n::t(u"Nafath signing"_s), {.pixelSize = 18, .weight = QFont::Bold},
        [] { return KitPalette::current().title; }, this);
    title->setHeading(true);
    column->addWidget(title);
    column->addWidget(placeholderNote(u"Signing this meeting's documents with a qualified electronic "
                                      u"signature through the national identity service comes here."_s));
}

KitModalSheet* QualifiedSigningSheet::show(QWidget* context, const QString& meetingId)
{
    return KitModalSheet::open(context, new QualifiedSigningSheet(meetingId));
}

} // namespace quorvel
