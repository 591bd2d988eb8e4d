/*
 * Supplies a placeholder page for the audio check, with a translated title and a note on what
 * belongs there.
 */
#include "features/profile/ui/profile_stand_ins.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/placeholder_page.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel::profile_stand_ins {

namespace {

// The title is given in English and looked up with L10n::t here, so callers must not translate it
// first. The object name identifies the page.
QWidget* page(const QString& objectName, const QString& englishTitle, const QString& note)
{
    auto* scaffold = new PageScaffold(L10n::t(englishTitle), placeholderNote(note));
    scaffold->setObjectName(objectName);
    return scaffold;
}

} // namespace

QWidget* audioCheckScreen()
{
    return page(u"audioCheckScreen"_s, u"Test microphone & speaker"_s,
                u"The microphone and speaker test comes here: a level meter for the microphone and a test "
                "sound for the speaker."_s);
}

} // namespace quorvel::profile_stand_ins
