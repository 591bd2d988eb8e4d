/*
 * Builds push buttons from one helper that makes the button and, when given a role, stores it as
 * the property the theme goes by. The public makers differ in that role and in what they add
 * afterwards: an icon for the filled look, a style sheet of its own for the destructive one.
 */
#include "core/widgets/kit_button.h"

#include "core/theme/app_theme_data.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A null `role` leaves the property unset, as for the filled button. The label "Save & Close" is
// stored as "Save && Close", so text() returns the doubled form.
QPushButton* button(const QString& label, QWidget* parent, const char* role)
{
    // A button reads "&" as the mark of its shortcut letter; "&&" shows one.
    auto* made = new KitPushButton(QString(label).replace(u'&', u"&&"_s), parent);
    if (role)
        made->setProperty(AppThemeData::kRole, QString::fromLatin1(role));
    return made;
}

} // namespace

QPushButton* KitButton::filled(const QString& label, QWidget* parent, AppIcon::Glyph icon)
{
    QPushButton* made = button(label, parent, nullptr);
    // The colour goes in as a function, so the theme is read when the function runs, not here.
    if (icon != AppIcon::none)
        made->setIcon(AppIcon::icon(icon, [] { return KitPalette::theme().filledButtonForeground; }));
    return made;
}

QPushButton* KitButton::text(const QString& label, QWidget* parent)
{
    return button(label, parent, "textButton");
}

QPushButton* KitButton::outlined(const QString& label, QWidget* parent)
{
    return button(label, parent, "outlinedButton");
}

QPushButton* KitButton::destructive(const QString& label, QWidget* parent)
{
    QPushButton* made = button(label, parent, "textButton");
    // The pale red of the dark palette would not carry white text: the deep red in both appearances.
    const QColor red = QColor::fromRgba(KitPalette::kRed);
    // A widget's own style sheet wins over the application's, so these values replace those of the
    // text button role. darker(110) divides the brightness by 1.1: 220 becomes 200 under the
    // pointer.
    made->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                        " padding: 0px 20px; font-weight: bold; }"
                        "QPushButton:hover { background: %3; }"_s.arg(
                            red.name(), KitPalette::contentOn(red).name(), red.darker(110).name()));
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

} // namespace quorvel
