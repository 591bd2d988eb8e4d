#pragma once

#include "core/widgets/app_glyph.h"

#include <QIcon>
#include <QObject>

class QPushButton;

namespace quorvel {

class AppIconView;
class KitText;
class ProgressSpinner;

// The inside of a busy-aware button: an optional icon and the label, laid out together so that they
// stay side by side in both reading directions. While the button's work runs a turning ring in the
// button's text colour takes the icon's place, or the label's when there is no icon. The label is the
// button's accessible name.
class BusyButtonFace : public QObject {
    Q_OBJECT
public:
    static constexpr int kIconSize = 18;
    static constexpr int kRingSize = 20;

    BusyButtonFace(QPushButton* button, const QString& label, AppGlyph icon = kNoGlyph);

    void setBusy(bool busy);
    bool isBusy() const;
    // A label of its own while busy ("Connecting…"); the button's accessible name follows it.
    void setLabel(const QString& label);
    QString label() const;

private:
    AppIconView* _icon = nullptr;
    ProgressSpinner* _ring;
    KitText* _label;
};

// The eye at the end of a password field, struck through when `struck`, in the muted colour.
QIcon passwordEyeIcon(bool struck);

} // namespace quorvel
