#pragma once

#include <QWidget>

#include "core/theme/app_metrics.h"

class QLabel;

namespace quorvel {

class KitText;
class ProgressSpinner;
class ProviderScope;

// Shown while the stored session loads: the application's icon, its name and a spinner, centred on an
// empty page. It has no controls; the router leaves it once the session has loaded.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kIconAsset = "assets/images/quorvel-icon.png";
    static constexpr int kIconHeight = 96;
    // The largest decode, for screens of three or more device pixels per logical pixel.
    static constexpr int kIconDecodeHeight = 288;
    static constexpr int kIconGap = Space::xlPlus;
    static constexpr int kTitleGap = Space::huge;
    // Logical pixels, as every size of the interface.
    static constexpr double kTitleSize = FontSize::headline;

    explicit SplashScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // The height the icon is decoded at on the primary screen: a whole multiple of its shown height
    // up to kIconDecodeHeight, so that it stays crisp on high-density screens.
    static int iconDecodeHeight();
    // Whether the icon image was loaded (otherwise an empty space of its height stands in).
    bool hasIcon() const;
    QLabel* icon() const { return _icon; }
    KitText* title() const { return _title; }

private:
    QLabel* _icon;
    KitText* _title;
    ProgressSpinner* _spinner;
};

} // namespace quorvel
