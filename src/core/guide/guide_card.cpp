/*
 * Builds the card of one guide step and paints the rounded surface and shadow behind it. The
 * constructor lays out header, body and footer, looks up the step's texts, and forwards button
 * clicks to the callbacks; the card does not decide what comes next. The widget is larger than its
 * visible surface by the shadow margin, so layout and painting both have to inset by it.
 */
#include "core/guide/guide_card.h"

#include "core/l10n/l10n.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_dots.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr double kGuideCardRadius = 16;
// GuideOverlay adds and removes the same margin when it places the card, so both have to read this
// one constant.
constexpr int kShadow = GuideCard::kShadowMargin;
constexpr int kGuideCardPadding = 18;

} // namespace

GuideCard::GuideCard(const GuideStep& step, int index, int count, bool isLast, std::function<void()> onBack,
                     std::function<void()> onNext, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"guideCard"_s);
    const auto primary = [] { return KitPalette::current().primary; };

    auto* column = new QVBoxLayout(this);
    // Counted from the widget's edge, so the shadow's 14 is part of each margin: 32 on the left
    // and at the bottom, 28 at the top, 26 on the right.
    column->setContentsMargins(kShadow + kGuideCardPadding, kShadow + kGuideCardPadding - 4,
                               kShadow + kGuideCardPadding - 6, kShadow + kGuideCardPadding);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new AppIconView(step.icon, 22, primary, this), 0, Qt::AlignVCenter);
    auto* title = new KitText(
        L10n::t(step.title), {.pixelSize = 16, .weight = QFont::ExtraBold},
        [] { return KitPalette::current().title; }, this);
    title->setObjectName(u"guideTitle"_s);
    title->setHeading(true);
    header->addWidget(title, 1, Qt::AlignVCenter);
    auto* close = new KitIconButton(this);
    close->setObjectName(u"guideClose"_s);
    close->setIcon(AppIcon::icon(AppIcon::close, [] { return KitPalette::current().muted; }));
    close->setIconSize(QSize(18, 18));
    close->setToolTip(L10n::t(u"Close"_s));
    connect(close, &QToolButton::clicked, this, [onClose] { onClose(); });
    header->addWidget(close, 0, Qt::AlignTop);
    _close = close;
    column->addLayout(header);

    auto* body = new KitText(
        L10n::t(step.body), {.pixelSize = 14}, [] { return KitPalette::theme().scheme.onSurfaceVariant; },
        this);
    body->setObjectName(u"guideBody"_s);
    column->addWidget(body);
    column->addSpacing(6);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addWidget(new ProgressDots(count, index, this), 0, Qt::AlignVCenter);
    footer->addStretch(1);
    // Without a callback no button is made and backButton() stays null, so callers have to check
    // it.
    if (onBack) {
        QPushButton* back = KitButton::text(L10n::t(u"Back"_s), this);
        back->setObjectName(u"guideBack"_s);
        connect(back, &QPushButton::clicked, this, [onBack] { onBack(); });
        footer->addWidget(back);
        _back = back;
    }
    // isLast changes only the label; whether a press moves on or ends the guide is decided behind
    // onNext.
    QPushButton* next = KitButton::filled(L10n::t(isLast ? u"Got it"_s : u"Next"_s), this);
    next->setObjectName(u"guideNext"_s);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [onNext] { onNext(); });
    footer->addWidget(next);
    _next = next;
    column->addLayout(footer);
}

void GuideCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // A soft shadow that falls a little below the card.
    for (int i = kShadow; i > 0; i -= 2) {
        // i runs 14, 12, down to 2, so seven faint shapes overlap and the shade deepens towards
        // the card. The radius grows with i to keep the corners in step with the card's.
        QPainterPath ring;
        ring.addRoundedRect(card.adjusted(-i, -i + 4, i, i + 2), kGuideCardRadius + i, kGuideCardRadius + i);
        painter.fillPath(ring, QColor(0, 0, 0, 5));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, kGuideCardRadius, kGuideCardRadius);
    // The raised surface: white, or the dark panel colour.
    painter.fillPath(shape, KitPalette::theme().cardBackground);
}

// Taps on the card outside its buttons do nothing; they must not reach the dim layer below.
void GuideCard::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handler would ignore the event and Qt would pass it to the parent, where
    // GuideOverlay takes a press as Next.
    event->accept();
}

void GuideCard::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace quorvel
