// The part of the theme that reaches into the widget toolkit (its style, palette and style sheet); the
// rest of AppTheme (colours, fonts, the style sheet's text) is in core/theme, below the widgets.
#include "core/theme/app_theme.h"
#include "core/widgets/kit_dialog_frame.h"
#include "core/widgets/kit_style.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace quorvel {

void AppTheme::apply(const AppThemeData& theme)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    ensureFontsLoaded();
    KitDialogFrame::install();
    // The toolkit's default font is the one the application had before any theme changed it.
    static const QFont toolkitDefault = QApplication::font();
    // Once: the style sheet wraps the style afterwards, so it cannot be asked which style it wraps.
    static const bool fusion = [] {
        QApplication::setStyle(new KitStyle);
        return true;
    }();
    Q_UNUSED(fusion);
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.font(toolkitDefault));
    // The toolkit keeps one font engine per family and size in pixels, with the size in points of the
    // device it was first made for; its size in points is what the font information tells. Made for
    // the screen here, before anything draws the theme's font onto a page of 72 dots per inch (a PDF)
    // and fixes it at as many points as pixels: menus draw their entries at that size in points, and
    // would draw them a third larger than they were measured, cut short in the middle.
    static_cast<void>(QFontInfo(QApplication::font()).pointSizeF());
    app->setStyleSheet(theme.styleSheet());
    setDark(theme.dark);
}

} // namespace quorvel
