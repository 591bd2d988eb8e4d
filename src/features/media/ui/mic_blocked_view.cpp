/*
 * Lays out, once in the constructor, the column a call screen shows while the microphone is
 * blocked, and keeps no state of its own afterwards. The options decide the wording and which
 * buttons exist, so a change of options needs a new view. The settings button starts a task by
 * itself, while the other two just emit signals and leave closing or trying again to the owner.
 * The static helpers need no view: they pick the body text, look for a settings program, and sort
 * out which errors deserve a reason text.
 */
#include "features/media/ui/mic_blocked_view.h"

#include "core/desktop/microphone_settings.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_push_button.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/sound_glyph_view.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kBlockedIconSize = 56;
constexpr int kBlockedMaxWidth = 460;

// Gives `spawn` a task without a result; whatever the awaited call yields is dropped.
QCoro::Task<> openBlockedMicrophoneSettings()
{
    co_await openMicrophoneSettings();
}

} // namespace

MicBlockedView::MicBlockedView(Options options, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"micBlockedView"_s);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* box = new QWidget(this);
    box->setMaximumWidth(kBlockedMaxWidth);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(Space::lg);
    column->setContentsMargins(Space::xxl, Space::xxl, Space::xxl, Space::xxl);
    // The colour is handed over as a function that reads the current palette when called, not as a
    // value fixed at construction.
    auto* icon = new SoundGlyphView(
        SoundGlyph::microphoneOff, kBlockedIconSize,
        [] { return KitPalette::textTone(KitPalette::current().danger); }, box);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new KitText(L10n::t(u"Microphone is blocked"_s), TextStyle::titleSmallBold,
                              KitPalette::currentTitle, box);
    title->setObjectName(u"micBlockedTitle"_s);
    title->setHeading(true);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* body = new KitText(bodyText(options.rejoin), TextStyle::body, KitPalette::currentMuted, box);
    body->setObjectName(u"micBlockedBody"_s);
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::md);
    buttons->addStretch(1);
    // A value given in the options wins over the lookup, so false leaves the button out even where
    // a program is installed.
    if (options.settingsAvailable.value_or(settingsProgramInstalled())) {
        auto* settings = new KitPushButton(L10n::t(u"Open microphone settings"_s), box);
        settings->setObjectName(u"openMicSettings"_s);
        // The lambda captures nothing, so the task holds no reference to this view if it is closed
        // meanwhile.
        connect(settings, &QAbstractButton::clicked, this, [] { spawn(openBlockedMicrophoneSettings()); });
        buttons->addWidget(settings);
    }
    if (options.offerTryAgain) {
        auto* again = new KitPushButton(L10n::t(u"Try again"_s), box);
        again->setObjectName(u"micBlockedTryAgain"_s);
        again->setProperty(AppThemeData::kRole, u"outlinedButton"_s);
        connect(again, &QAbstractButton::clicked, this, &MicBlockedView::tryAgainRequested);
        buttons->addWidget(again);
    }
    auto* close = new KitPushButton(L10n::t(u"Close"_s), box);
    close->setObjectName(u"micBlockedClose"_s);
    close->setProperty(AppThemeData::kRole, u"textButton"_s);
    connect(close, &QAbstractButton::clicked, this, &MicBlockedView::closeRequested);
    buttons->addWidget(close);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Centred by stretches rather than by alignment, so that the box gets the height its wrapped body
    // needs at the width it is given.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    // The factor 100 against 1 on each side gives the box nearly all the width until it reaches
    // its maximum. In a row 1000 wide it stops at 460 and the two sides share the rest.
    centre->addWidget(box, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
}

QString MicBlockedView::bodyText(bool rejoin)
{
#ifdef Q_OS_WIN
    return rejoin ? L10n::t(u"Quorvel needs microphone access. Turn it on in Windows Settings → Privacy & "
                            u"security → "
                            u"Microphone (and allow desktop apps), then rejoin."_s)
                  : L10n::t(u"Quorvel needs microphone access. Turn it on in Windows Settings → Privacy & "
                            u"security → "
                            u"Microphone (and allow desktop apps), then try again."_s);
#else
    return rejoin ? L10n::t(u"Quorvel needs microphone access. Check in your system's sound settings that a "
                            u"microphone is connected and not muted, then rejoin."_s)
                  : L10n::t(u"Quorvel needs microphone access. Check in your system's sound settings that a "
                            u"microphone is connected and not muted, then try again."_s);
#endif
}

bool MicBlockedView::settingsProgramInstalled()
{
#ifdef Q_OS_WIN
    return true;
#else
    // One installed program is enough. `findExecutable` gives an empty path for a name it cannot
    // find, and an unset desktop variable is passed on as an empty string.
    for (const SettingsProgram& program :
         soundSettingsPrograms(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        if (!QStandardPaths::findExecutable(program.program).isEmpty())
            return true;
    }
    return false;
#endif
}

// Trimming serves the emptiness test alone: "  " gives no reason, while " no device " comes back
// with its spaces. The blocked code is matched exactly, in full and case-sensitively.
std::optional<QString> MicBlockedView::failureReason(const std::optional<QString>& error)
{
    if (!error || error->trimmed().isEmpty() || *error == "mic-blocked"_L1)
        return std::nullopt;
    return *error;
}

} // namespace quorvel
