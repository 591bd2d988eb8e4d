#include "features/splash/ui/splash_screen.h"

#include "core/l10n/l10n.h"
#include "core/l10n/locale_controller.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_theme_data.h"
#include "core/util/app_assets.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel {

SplashScreen::SplashScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"splashScreen"_s);
    setProperty(AppThemeData::kRole, u"page"_s);
    setAttribute(Qt::WA_StyledBackground);

    _icon = new QLabel(this);
    _icon->setObjectName(u"splashIcon"_s);
    _icon->setFixedHeight(kIconHeight);
    _icon->setAlignment(Qt::AlignCenter);
    // Drawn kIconHeight logical pixels high, decoded at the screen's density.
    const QPixmap pixmap =
        AppAssets::pngPixmap(QString::fromLatin1(kIconAsset), kIconHeight, iconDecodeHeight());
    if (!pixmap.isNull())
        _icon->setPixmap(pixmap);

    _title = new KitText(
        QString(), {.pixelSize = kTitleSize, .weight = QFont::Bold},
        [] { return KitPalette::current().title; }, this);
    _title->setObjectName(u"splashTitle"_s);
    _title->setAlignment(Qt::AlignHCenter);
    _title->setMaxLines(1);

    _spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, this);
    _spinner->setObjectName(u"splashSpinner"_s);

    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(_icon, 0, Qt::AlignHCenter);
    column->addSpacing(kIconGap);
    column->addWidget(_title, 0, Qt::AlignHCenter);
    column->addSpacing(kTitleGap);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    column->addStretch(1);

    scope.watch(this, localeControllerProvider,
                [this](AppLanguage) { _title->setText(L10n::t(u"Quorvel"_s)); });
}

int SplashScreen::iconDecodeHeight()
{
    // Whole steps of the icon's height, one per step of the screen's density: each has a copy made
    // for it, so the first frame neither decodes the large source nor scales a larger copy down.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    const int steps = std::clamp(int(std::ceil(ratio)), 1, kIconDecodeHeight / kIconHeight);
    return kIconHeight * steps;
}

bool SplashScreen::hasIcon() const
{
    return !_icon->pixmap().isNull();
}

} // namespace quorvel
