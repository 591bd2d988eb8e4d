/*
 * Gives a push button a face made of child widgets: an optional icon, a busy ring and a label,
 * centred between two stretches. setBusy() swaps the ring with the icon, or with the label when
 * there is no icon. The face is a child of the button and goes with it.
 */
#include "core/widgets/busy_button_face.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvel {

BusyButtonFace::BusyButtonFace(QPushButton* button, const QString& label, AppIcon::Glyph icon)
    : QObject(button)
{
    // The button's own text would be drawn beneath the label; the accessible name keeps the button
    // named without it.
    button->setText({});
    button->setAccessibleName(label);
    // Reads the palette at each call, so the parts can follow the button's enabled state.
    const auto ink = [button] {
        return button->palette().color(button->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText);
    };
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(KitPushButton::kIconLabelSpacing);
    row->addStretch(1);
    if (icon != AppIcon::none) {
        _icon = new AppIconView(icon, kIconSize, ink, button);
        row->addWidget(_icon, 0, Qt::AlignVCenter);
    }
    _ring = new ProgressSpinner(kRingSize, button);
    _ring->setColor(ink);
    _ring->hide();
    row->addWidget(_ring, 0, Qt::AlignVCenter);
    _label =
        new KitText(label, {.pixelSize = double(KitPalette::theme().fontPixelSize), .weight = QFont::Medium},
                    ink, button);
    _label->setObjectName(u"buttonLabel"_s);
    _label->setMaxLines(1);
    row->addWidget(_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Runs once all parts exist, so that presses on any of them reach the button.
    for (QWidget* part : button->findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyButtonFace::setBusy(bool busy)
{
    _ring->setVisible(busy);
    if (_icon)
        _icon->setVisible(!busy);
    else
        _label->setVisible(!busy);
}

bool BusyButtonFace::isBusy() const
{
    // Tests the ring's own hidden flag, so the answer holds even while the button is not on
    // screen.
    return !_ring->isHidden();
}

void BusyButtonFace::setLabel(const QString& label)
{
    _label->setText(label);
    // The accessible name is a separate copy and has to change with the visible label.
    if (auto* button = qobject_cast<QWidget*>(parent()))
        button->setAccessibleName(label);
}

QString BusyButtonFace::label() const
{
    return _label->text();
}

// The colour is passed as a function, not as a value fixed here.
QIcon passwordEyeIcon(bool struck)
{
    return AppIcon::icon(struck ? AppIcon::visibilityOff : AppIcon::visibility,
                         [] { return KitPalette::mutedText(); });
}

} // namespace quorvel
