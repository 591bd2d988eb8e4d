#pragma once

#include "core/widgets/app_glyph.h"

#include <QWidget>

namespace quorvel {

// The application's icon image ("assets/images/quorvel-icon.png") at a fixed height. When the image
// cannot be loaded, `fallback` in the brand blue stands in for it, or an empty space of the same
// height when the fallback is kNoGlyph.
class AppMark : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kIconAsset = "assets/images/quorvel-icon.png";

    AppMark(int height, AppGlyph fallback, QWidget* parent = nullptr);

    // Whether the image was loaded (otherwise the fallback shows).
    bool hasImage() const { return !_image.isNull(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _height;
    AppGlyph _fallback;
    QPixmap _image;
};

} // namespace quorvel
