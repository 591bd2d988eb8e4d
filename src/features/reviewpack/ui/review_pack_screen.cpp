#include "features/reviewpack/ui/review_pack_screen.h"

#include "core/widgets/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace quorvel {

ReviewPackScreen::ReviewPackScreen(ReviewPackParams params, QWidget* parent)
    : PageScaffold(params.title,
                   placeholderNote(u"The meeting pack opens here for reading and annotating once the pack "
                                   u"reader is built."_s),
                   {}, parent)
    , _params(std::move(params))
{
    setObjectName(u"reviewPackScreen"_s);
}

} // namespace quorvel
