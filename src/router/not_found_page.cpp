#include "router/not_found_page.h"

#include "core/theme/app_theme_data.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/empty_state.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

NotFoundPage::NotFoundPage(const QString& location, QWidget* parent) : QWidget(parent), _location(location)
{
    setObjectName(u"notFoundPage"_s);
    setProperty(AppThemeData::kRole, u"page"_s);
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    // The location is the only useful thing to show: it tells the person (or the developer following
    // a link) what was asked for.
    layout->addWidget(new EmptyState(AppIcon::warning, location, this));
}

} // namespace quorvel
