/*
 * Draws the level bar, the coloured status lines and the titled cards from which the audio check
 * page is put together. The bar keeps the level last reported apart from the level now drawn, and
 * an animation moves the second towards the first. Lines and cards take their colours as functions
 * instead of fixed values, and a card hands out its inner layout so that the page can add content
 * under the heading.
 */
#include "features/audiocheck/ui/audio_check_parts.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The status colours: fixed tones made readable on the card of the appearance in use.
QColor audioStatusColor(AudioStatusLine::Kind kind)
{
    switch (kind) {
    case AudioStatusLine::Kind::success:
        return KitPalette::textTone(KitPalette::success());
    case AudioStatusLine::Kind::error:
        return KitPalette::textTone(KitPalette::current().danger);
    case AudioStatusLine::Kind::waiting:
        return KitPalette::textTone(QColor(0xE6, 0x7E, 0x00));
    }
    // Reached only for a value outside the enumeration. With no default case, a compiler can still
    // warn when a new kind lacks a colour.
    return KitPalette::current().title;
}

constexpr int kAudioStatusIconSize = 18;
constexpr int kAudioCardIconSize = 22;

} // namespace

AudioLevelMeter::AudioLevelMeter(QWidget* parent) : QWidget(parent), _grow(new QVariantAnimation(this))
{
    setObjectName(u"levelMeter"_s);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _grow->setDuration(kAnimationMs);
    connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _shown = value.toDouble();
        update();
    });
}

// Takes a new target for the bar. Peak and listening state apply at the next paint, while the
// level is approached over kAnimationMs.
void AudioLevelMeter::setReading(double level, double peak, bool listening)
{
    _peak = peak;
    _listening = listening;
    if (level != _level) {
        _level = level;
        _grow->stop();
        // Starting from the drawn width keeps the bar from jumping when a reading arrives
        // mid-animation: halfway from 0.2 to 0.6 it shows 0.4, and a new level of 0.5 continues
        // from there.
        _grow->setStartValue(_shown);
        _grow->setEndValue(level);
        _grow->start();
    }
    update();
}

void AudioLevelMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const double radius = Radius::md;
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitPalette::tint(KitPalette::current().muted, 0.18));
    painter.drawRoundedRect(track, radius, radius);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A level of exactly 0 is drawn as a sliver, so the bar's start is always seen.
    const double fill = std::clamp(_shown <= 0 ? 0.001 : _shown, 0.0, 1.0) * track.width();
    // Right to left, the bar grows from the right edge: on a track 200 wide, a level of 0.25 fills
    // 50, from x = 150 to 200.
    QRectF filled(rtl ? track.right() - fill : track.left(), track.top(), fill, track.height());
    // The gradient spans the whole track, not the filled part, so a place on the bar keeps its
    // colour at every level and orange shows only near full.
    QLinearGradient gradient(rtl ? track.topRight() : track.topLeft(),
                             rtl ? track.topLeft() : track.topRight());
    gradient.setColorAt(0, QColor(0x2E, 0x7D, 0x32));
    gradient.setColorAt(0.55, QColor(0x8B, 0xC3, 0x4A));
    gradient.setColorAt(1, QColor(0xFB, 0x8C, 0x00));
    painter.setBrush(gradient);
    painter.drawRoundedRect(filled, radius, radius);

    if (_listening && _peak > kPeakMarkerFrom) {
        // Held 2 short of the end so that a full peak stays in view: at width 200, a peak of 1
        // gives 198 instead of 200.
        const double at = std::clamp(_peak * track.width(), 0.0, track.width() - 2);
        const double x = rtl ? track.right() - at - kPeakMarkerWidth : track.left() + at;
        painter.setBrush(KitPalette::current().title);
        painter.drawRect(QRectF(x, track.top(), kPeakMarkerWidth, track.height()));
    }
}

AudioStatusLine::AudioStatusLine(Kind kind, const QString& text, const QString& objectName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    const auto color = [kind] { return audioStatusColor(kind); };
    if (kind == Kind::waiting)
        row->addWidget(new SoundGlyphView(SoundGlyph::ear, kAudioStatusIconSize, color, this), 0,
                       Qt::AlignTop);
    else
        row->addWidget(new AppIconView(kind == Kind::success ? AppIcon::checkCircle : AppIcon::error,
                                       kAudioStatusIconSize, color, this),
                       0, Qt::AlignTop);
    _text = new KitText(text, TextStyle::body, color, this);
    // The text gets a name of its own, such as "micHeardText" inside "micHeard", so the two can be
    // looked up separately.
    _text->setObjectName(objectName + u"Text"_s);
    row->addWidget(_text, 1);
}

QString AudioStatusLine::text() const
{
    return _text->text();
}

AudioCheckCard::AudioCheckCard(SoundGlyph glyph, const QString& title, const QString& objectName,
                               QWidget* parent)
    : QWidget(parent)
{
    auto* card = new KitCard(objectName, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    // This layout belongs to the card, so widgets added through content() become children of the
    // card, whatever parent they were created with.
    _content = new QVBoxLayout(card);
    _content->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    _content->setSpacing(Space::lg);
    auto* head = new QHBoxLayout;
    head->setSpacing(Space::md);
    head->addWidget(new SoundGlyphView(
        glyph, kAudioCardIconSize, [] { return KitPalette::current().primary; }, card));
    auto* heading = new KitText(title, TextStyle::subtitleBold, KitPalette::currentTitle, card);
    heading->setHeading(true);
    head->addWidget(heading, 1);
    _content->addLayout(head);
}

} // namespace quorvel
