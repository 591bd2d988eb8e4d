#include "features/recording/ui/recording_pulse_dot.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace quorvel {

RecordingPulseDot::RecordingPulseDot(int diameter, QWidget* parent)
    : QWidget(parent)
    , _diameter(diameter)
    , _pulse(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(diameter, diameter);
    _pulse->setDuration(2 * kPulseMs);
    _pulse->setStartValue(0.0);
    _pulse->setKeyValueAt(0.5, 1.0);
    _pulse->setEndValue(0.0);
    _pulse->setLoopCount(-1);
    connect(_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _opacity = value.toDouble();
        update();
    });
}

QColor RecordingPulseDot::recordingRed()
{
    return KitPalette::current().danger;
}

void RecordingPulseDot::setRecording(bool recording)
{
    if (_recording == recording)
        return;
    _recording = recording;
    _follow();
}

bool RecordingPulseDot::pulsing() const
{
    return _pulse->state() == QAbstractAnimation::Running;
}

void RecordingPulseDot::_follow()
{
    if (_recording && isVisible()) {
        if (_pulse->state() != QAbstractAnimation::Running)
            _pulse->start();
    } else {
        _pulse->stop();
        _opacity = 1;
    }
    update();
}

void RecordingPulseDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _follow();
}

void RecordingPulseDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _pulse->stop();
}

void RecordingPulseDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(_recording ? _opacity : 1);
    painter.setBrush(_recording ? recordingRed() : KitPalette::current().muted);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

RecordingPill::RecordingPill(QWidget* parent)
    : QWidget(parent)
    , _dot(new RecordingPulseDot(kDotDiameter, this))
{
    setObjectName(u"recordingPill"_s);
    setAccessibleName(u"REC"_s);
    _dot->setRecording(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::md, Space::xs, Space::mdPlus, Space::xs);
    row->setSpacing(Space::sm);
    row->addWidget(_dot, 0, Qt::AlignVCenter);
    auto* label = new KitText(
        u"REC"_s, TextStyle::captionBold,
        [] {
            return KitPalette::textTone(RecordingPulseDot::recordingRed(),
                                        KitPalette::current().dangerContainer);
        },
        this);
    label->setObjectName(u"recordingPillText"_s);
    row->addWidget(label, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RecordingPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitPalette::current().dangerContainer);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

} // namespace quorvel
