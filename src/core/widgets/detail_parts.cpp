/*
 * Builds ready-styled texts, boxes and buttons under the given parent, leaving layout and click
 * handling to the caller. Texts receive their colour as a function, so the palette is read
 * whenever that function is called. Boxes, dividers and toned buttons instead write their colours
 * into a style sheet once, at creation, so a later palette change does not alter those sheets. The
 * toned variants derive their fills, outlines and disabled colours from one tone through
 * KitPalette::tint.
 */
#include "core/widgets/detail_parts.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/kit_text.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvel::detail_parts {

namespace {

QString css(const QColor& c)
{
    // Keeps the alpha channel, which the plain name() would drop: opaque red becomes #ffff0000.
    return c.name(QColor::HexArgb);
}

} // namespace

KitText* bold(const QString& text, QWidget* parent, double size)
{
    auto* label = new KitText(
        text, {.pixelSize = size, .weight = QFont::Bold}, [] { return KitPalette::current().title; }, parent);
    // Marked as a heading besides being bold, unlike the other text builders.
    label->setHeading(true);
    return label;
}

KitText* plain(const QString& text, QWidget* parent, double size)
{
    return new KitText(
        text, {.pixelSize = size}, [] { return KitPalette::current().title; }, parent);
}

KitText* muted(const QString& text, QWidget* parent, double size)
{
    return new KitText(
        text, {.pixelSize = size}, [] { return KitPalette::current().muted; }, parent);
}

KitText* colored(const QString& text, QColor color, QWidget* parent, QFont::Weight weight, double size)
{
    // The colour is captured by value, so this text keeps it even when the palette changes.
    return new KitText(
        text, {.pixelSize = size, .weight = weight}, [color] { return color; }, parent);
}

QWidget* card(const QString& objectName, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    const AppThemeData& theme = KitPalette::theme();
    // The #name selector limits the border and background to the box itself; without it the
    // widgets inside would get them too. The name must therefore work as a selector, without
    // spaces, and must not change later. Numbers are passed as strings because the multi-argument
    // arg() takes only strings.
    box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }"_s.arg(
        objectName, css(theme.cardBackground), css(theme.cardBorder), QString::number(theme.cardRadius)));
    return box;
}

QWidget* tintedBox(const QString& objectName, QColor tone, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    // Background and border come from the same tone at strengths 0.10 and 0.35. The radius is
    // fixed here, while card takes its radius from the theme.
    box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }"_s.arg(
        objectName, css(KitPalette::tint(tone, 0.10)), css(KitPalette::tint(tone, 0.35))));
    return box;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(Size::divider);
    line->setAttribute(Qt::WA_StyledBackground);
    // Needs no selector, as the line has no children to inherit the background.
    line->setStyleSheet(u"background: %1;"_s.arg(css(KitPalette::current().outline)));
    return line;
}

QPushButton* tonedOutlined(const QString& label, QColor tone, QWidget* parent, double textSize)
{
    // A single ampersand in button text marks a shortcut letter, so each is doubled: "Q&A" is
    // passed as "Q&&A" and shown as "Q&A". The replacement works on a copy because `label` is
    // const.
    auto* button = new KitPushButton(QString(label).replace(u'&', u"&&"_s), parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(Size::controlSmall);
    // Placeholder %5 appears twice, so the disabled text and outline share one colour.
    button->setStyleSheet(
        u"QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 10px;"
        " padding: 0px 10px; font-size: %3px; font-weight: 600; }"
        " QPushButton:hover { background: %4; }"
        " QPushButton:disabled { color: %5; border-color: %5; }"_s.arg(
            css(tone), css(KitPalette::tint(tone, 0.5)), QString::number(textSize),
            css(KitPalette::tint(tone, 0.08)), css(KitPalette::tint(tone, 0.35))));
    return button;
}

QPushButton* tonedFilled(const QString& label, QColor tone, QWidget* parent, AppIcon::Glyph icon)
{
    auto* button = new KitPushButton(QString(label).replace(u'&', u"&&"_s), parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(Size::controlSmall);
    button->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
        " padding: 0px 14px; font-weight: 600; }"
        " QPushButton:disabled { background: %2; }"_s.arg(css(tone), css(KitPalette::tint(tone, 0.45))));
    // The icon is a fixed white to match the label, which is white in every state.
    if (icon != AppIcon::none)
        button->setIcon(AppIcon::icon(icon, QColor(Qt::white)));
    return button;
}

QPushButton* tonal(const QString& label, QColor tone, QWidget* parent, AppIcon::Glyph icon)
{
    auto* button = new KitPushButton(QString(label).replace(u'&', u"&&"_s), parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(Size::controlSmall);
    // One tone at four strengths: 0.14 at rest, 0.22 under the pointer, and when disabled 0.07 for
    // the background with 0.4 for the text.
    button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                          " padding: 0px 14px; font-weight: 600; }"
                          " QPushButton:hover { background: %3; }"
                          " QPushButton:disabled { color: %4; background: %5; }"_s.arg(
                              css(KitPalette::tint(tone, 0.14)), css(tone), css(KitPalette::tint(tone, 0.22)),
                              css(KitPalette::tint(tone, 0.4)), css(KitPalette::tint(tone, 0.07))));
    if (icon != AppIcon::none)
        button->setIcon(AppIcon::icon(icon, tone));
    return button;
}

void setGlyph(QPushButton* button, AppIcon::Glyph icon, std::function<QColor()> color)
{
    // Replaces any icon the button had. The function is handed on, not called here, so the colour
    // is not fixed at this point.
    button->setIcon(AppIcon::icon(icon, std::move(color)));
}

QPushButton* refreshButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(u"refreshButton"_s);
    button->setProperty("themeRole", u"textButton"_s);
    button->setIcon(AppIcon::icon(AppIcon::refresh, [] { return KitPalette::current().primary; }));
    // The button shows no text, so the tooltip and the accessible name are what tell users its
    // purpose.
    button->setToolTip(L10n::t(u"Refresh"_s));
    button->setAccessibleName(L10n::t(u"Refresh"_s));
    button->setFixedSize(Size::iconButton, Size::iconButton);
    return button;
}

} // namespace quorvel::detail_parts
