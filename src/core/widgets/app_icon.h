#pragma once

#include "core/widgets/app_glyph.h"

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <functional>

class QPainter;

namespace quorvel {

// The application's icon glyphs, drawn as vector shapes so that they are crisp at every size and
// take any colour; no image files are involved. Glyphs are designed on a 24-unit grid with round
// line ends and scale to the rectangle they are painted in.
enum class AppGlyph : int {
    none,
    search,
    refresh,
    cloudOff,
    lock,
    bank,
    help,
    close,
    chevronForward,
    chevronBack,
    arrowDropDown,
    arrowBack,
    play,
    tips,
    login,
    eventNote,
    addCircle,
    checklist,
    gesture,
    broadcast,
    wavingHand,
    server,
    book,
    inbox,
    flag,
    calendar,
    schedule,
    person,
    group,
    place,
    description,
    folder,
    business,
    checkCircle,
    info,
    warning,
    notifications,
    edit,
    highlight,
    stickyNote,
    signature,
    download,
    tune,
    send,
    sync,
    doneAll,
    link,
    menu,
    chat,
    call,
    smartToy,
    logout,
    apps,
    check,
    sparkle,
    ballot,
    expandMore,
    fingerprint,
    videocam,
    cast,
    shieldCheck,
    shieldBlocked,
    mail,
    deleteOutline,
    lockFilled,
    visibility,
    visibilityOff,
    add,
    zoomIn,
    zoomOut,
    wifi,
    wifiOff,
    cloudDone,
    moreVert,
    fullscreen,
    gridView,
    expandLess,
    camera,
    image,
    darkMode,
    translate,
    gavel,
    devices,
    phone,
    phoneOff,
    laptop,
    globe,
    copy,
    shieldQuestion,
    searchOff,
    save,
    error,
    record,
};

class AppIcon {
public:
    // The glyphs are named in the class's scope: AppIcon::search.
    using Glyph = AppGlyph;
    using enum AppGlyph;

    // Paints `glyph` in `color`, fitted into the square centred in `rect`. Glyphs that point along
    // the reading direction (chevrons, arrows) are mirrored when `rightToLeft` is set.
    static void paint(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color,
                      bool rightToLeft = false);

    // The glyph as an icon for buttons, menus and actions. It is drawn anew at the size asked for, in
    // the colour that `color` gives at that moment, mirrored while the application reads right to left.
    static QIcon icon(Glyph glyph, std::function<QColor()> color);
    static QIcon icon(Glyph glyph, const QColor& color);

    // Whether the glyph points along the reading direction and so is mirrored right to left.
    static bool isDirectional(Glyph glyph);
};

} // namespace quorvel
