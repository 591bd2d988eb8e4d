/*
 * Fetches the audio devices, then builds a sheet with a speaker and a microphone section of radio
 * rows. Both sections come from one helper that knows nothing of the controller: each gets a
 * callback that spawns the choice and dismisses the sheet. The window or the controller may go
 * away during the two awaits, so both are held by guarded pointers.
 */
#include "features/media/ui/call_audio_devices_sheet.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/media/live_media_controller.h"

#include <QFrame>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

using DeviceChoice = std::function<void(const QString& id)>;

// `name` is the prefix of the object names, such as "speakerHeading", "speakerNone" and
// "speakerRow". The rows of a section share one object name and are told apart by their `deviceId`
// property.
void addDeviceSection(QVBoxLayout* column, const QString& heading, const QString& name,
                      const QList<AudioDevice>& devices, const std::optional<QString>& selected,
                      const DeviceChoice& choose, QWidget* parent)
{
    auto* title = new KitText(heading, TextStyle::bodySemibold, KitPalette::currentTitle, parent);
    title->setObjectName(name + u"Heading"_s);
    title->setHeading(true);
    title->setContentsMargins(Space::xxl, Space::md, Space::xxl, Space::xs);
    column->addWidget(title);
    // The microphone section never comes here, because its list begins with the default entry.
    if (devices.isEmpty()) {
        auto* none = new KitText(L10n::t(u"Using system default"_s), TextStyle::body,
                                 KitPalette::currentMuted, parent);
        none->setObjectName(name + u"None"_s);
        none->setContentsMargins(Space::xxl, Space::xs, Space::xxl, Space::xs);
        column->addWidget(none);
        return;
    }
    for (const AudioDevice& device : devices) {
        auto* row =
            new QRadioButton(device.label.isEmpty() ? L10n::t(u"Audio device"_s) : device.label, parent);
        row->setObjectName(name + u"Row"_s);
        row->setProperty("deviceId", device.id);
        // Radio buttons under one parent exclude each other by default. Both sections share the
        // same parent, so picking a microphone would otherwise uncheck the speaker.
        row->setAutoExclusive(false);
        // With no selected id, no row is checked.
        row->setChecked(selected && *selected == device.id);
        row->setContentsMargins(Space::xxl, 0, Space::xxl, 0);
        row->setMinimumHeight(Space::blockLarge);
        const QString id = device.id;
        // `clicked` comes from a tap and not from `setChecked`, so filling the sheet chooses
        // nothing. The lambda copies `choose`, whose reference ends with this function.
        QObject::connect(row, &QAbstractButton::clicked, parent, [choose, id, row] {
            // Without auto-exclusion a tap on a checked row would uncheck it, so the mark is set
            // again.
            row->setChecked(true);
            choose(id);
        });
        auto* holder = new QVBoxLayout;
        holder->setContentsMargins(Space::xxl, 0, Space::xxl, 0);
        holder->addWidget(row);
        column->addLayout(holder);
    }
}

// A free coroutine with parameters by value: its frame keeps the guarded pointer and the id after
// the sheet's lambda has gone.
QCoro::Task<> chooseCallSpeaker(QPointer<LiveMediaController> media, QString id)
{
    if (media)
        co_await media->selectSpeaker(id);
}

QCoro::Task<> chooseCallMicrophone(QPointer<LiveMediaController> media, QString id)
{
    if (media)
        co_await media->selectMic(id);
}

} // namespace

QCoro::Task<KitModalSheet*> showCallAudioDevices(QWidget* context, LiveMediaController* controller)
{
    // Made before the first await, as the raw pointers cannot tell afterwards whether their
    // objects still exist.
    QPointer<QWidget> owner(context);
    QPointer<LiveMediaController> media(controller);
    const QList<AudioDevice> inputs = co_await controller->audioInputs();
    // The controller is needed for the second list, so it is checked already here; a controller
    // that went away also gives null.
    if (!media)
        co_return nullptr;
    const QList<AudioDevice> outputs = co_await controller->audioOutputs();
    if (!owner || !media)
        co_return nullptr;

    QList<AudioDevice> microphones{
        {QString::fromLatin1(LiveMediaController::kDefaultInputId), L10n::t(u"Default (system)"_s)}};
    microphones.append(inputs);
    // With no microphone chosen the default entry is marked. Otherwise the controller works out
    // the id from the real devices, without the entry added above.
    const std::optional<QString> selectedMic =
        media->selectedMicId() ? media->effectiveInputId(inputs)
                               : QString::fromLatin1(LiveMediaController::kDefaultInputId);

    auto* content = new QWidget;
    content->setObjectName(u"callAudioDevices"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::lg, 0, Space::xl);
    column->setSpacing(Space::xxs);
    // Opened before the sections are filled, because their callbacks need the sheet to dismiss it.
    KitModalSheet* sheet = KitModalSheet::open(owner, content);
    const QPointer<KitModalSheet> guard(sheet);
    addDeviceSection(
        column, L10n::t(u"Speaker"_s), u"speaker"_s, outputs, media->effectiveOutputId(outputs),
        [media, guard](const QString& id) {
            // The choice is spawned first and does not depend on the sheet, which may close while
            // it is still running.
            spawn(chooseCallSpeaker(media, id));
            if (guard)
                guard->dismiss();
        },
        content);
    auto* rule = new QFrame(content);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    addDeviceSection(
        column, L10n::t(u"Microphone"_s), u"microphone"_s, microphones, selectedMic,
        [media, guard](const QString& id) {
            spawn(chooseCallMicrophone(media, id));
            if (guard)
                guard->dismiss();
        },
        content);
    co_return sheet;
}

} // namespace quorvel
