/*
 * Stacks an icon and a message between two equal stretches, which keep the pair vertically centred
 * at any height. The message is held only by its label, and message() reads it back from there.
 */
#include "core/widgets/empty_state.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr double kEmptyIconSize = 48;
constexpr int kEmptyGap = 12;
constexpr int kEmptyMargin = 24;

} // namespace

EmptyState::EmptyState(AppIcon::Glyph icon, const QString& message, QWidget* parent) : QWidget(parent)
{
    // One colour function serves both icon and text, so the two cannot drift apart.
    const auto muted = [] { return KitPalette::mutedText(); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kEmptyMargin, kEmptyMargin, kEmptyMargin, kEmptyMargin);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new AppIconView(icon, kEmptyIconSize, muted, this), 0, Qt::AlignHCenter);
    column->addSpacing(kEmptyGap);
    _message = new KitText(message, {}, muted, this);
    // The label spans the full column width, so its text has to be centred inside it; the icon is
    // centred as an item instead.
    _message->setAlignment(Qt::AlignHCenter);
    column->addWidget(_message);
    column->addStretch(1);
}

QString EmptyState::message() const
{
    return _message->text();
}

} // namespace quorvel
