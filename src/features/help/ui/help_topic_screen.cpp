/*
 * Builds the whole page of one topic in the constructor: a header row, then a box from _section()
 * for each section, stacked in the column of a HelpScrollBody. Texts go through L10n::t() once,
 * during construction. Mark paints the small bars and dots and reads the palette at each paint, so
 * a repaint is enough to give them a new primary colour.
 */
#include "features/help/ui/help_topic_screen.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/help/ui/help_icon_circle.h"
#include "features/help/ui/help_scroll_body.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kBodySize = FontSize::bodyPlus;

QColor bodyColor()
{
    return KitPalette::theme().scheme.onSurface;
}

// A small shape in the primary colour drawn at a fixed size: the bar before a section title, the dot
// before a bullet.
class Mark : public QWidget {
public:
    Mark(QSize size, double radius, QWidget* parent) : QWidget(parent), _radius(radius)
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitPalette::current().primary);
        painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    double _radius;
};

} // namespace

HelpTopicScreen::HelpTopicScreen(const HelpTopic& topic, QWidget* parent)
    : PageScaffold(L10n::t(topic.title), new HelpScrollBody, {}, parent)
    , _topic(topic)
{
    setObjectName(u"helpTopicScreen"_s);
    // The base constructor was given a HelpScrollBody as its body, which is what makes this
    // static_cast valid. Passing another widget type there would break it.
    auto* body = static_cast<HelpScrollBody*>(this->body());
    QVBoxLayout* column = body->column();
    // The page's widgets are parented to the widget that owns the column layout, as Qt requires of
    // widgets in a layout.
    QWidget* host = column->parentWidget();

    auto* header = new QHBoxLayout;
    header->setSpacing(Space::lgPlus);
    header->addWidget(new HelpIconCircle(topic.icon, 52, 28, host), 0, Qt::AlignVCenter);
    auto* subtitle = new KitText(
        L10n::t(topic.subtitle), TextStyle::bodyLarge, [] { return KitPalette::current().muted; }, host);
    header->addWidget(subtitle, 1, Qt::AlignVCenter);
    column->addLayout(header);

    for (const HelpSection& section : topic.sections) {
        column->addSpacing(Space::xxlPlus);
        column->addWidget(_section(section, host));
    }
    // Takes up the spare height, so a short topic stays at the top instead of spreading out.
    column->addStretch(1);
}

QWidget* HelpTopicScreen::_section(const HelpSection& section, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"helpSection"_s);
    auto* items = new QVBoxLayout(box);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(Space::md);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(Space::mdPlus);
    titleRow->addWidget(new Mark(QSize(4, 18), 2, box), 0, Qt::AlignVCenter);
    auto* title = new KitText(
        L10n::t(section.title), TextStyle::subtitlePlusHeavy, [] { return KitPalette::current().title; },
        box);
    title->setObjectName(u"helpSectionTitle"_s);
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    items->addLayout(titleRow);

    auto* text = new KitText(L10n::t(section.body), {.pixelSize = kBodySize}, bodyColor, box);
    items->addWidget(text);

    for (const QString& bullet : section.bullets) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(Space::xs, 0, Space::xs, 0);
        line->setSpacing(Space::mdPlus);
        auto* bulletText = new KitText(L10n::t(bullet), {.pixelSize = kBodySize}, bodyColor, box);
        bulletText->setObjectName(u"helpBullet"_s);
        // The dot sits in the middle of the bullet's first line.
        const double lineHeight = QFontMetricsF(bulletText->textFont()).height();
        auto* dotHolder = new QWidget(box);
        // Adding 0.5 before the cut to int rounds to the nearest pixel: a line height of 19.6
        // gives 20, and 19.4 gives 19.
        dotHolder->setFixedSize(Size::dotTiny, int(lineHeight + 0.5));
        auto* dot = new Mark(QSize(Size::dotTiny, Size::dotTiny), Size::dotTiny / 2, dotHolder);
        // The holder has no layout, so the dot is placed by hand. For a line height of 20 its top
        // is int((20 - 6) / 2 + 0.5) = 7.
        dot->move(0, int((lineHeight - 6) / 2 + 0.5));
        line->addWidget(dotHolder, 0, Qt::AlignTop);
        line->addWidget(bulletText, 1);
        items->addLayout(line);
    }
    return box;
}

} // namespace quorvel
