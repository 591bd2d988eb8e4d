/*
 * Shows presence in two places: a dot that follows one user's status, and a sheet where the
 * signed-in user picks a manual one. Both work through the shared controller: the dot asks it to
 * watch the user and rereads the status at each `changed`, and a tapped row calls `setManual`,
 * whose signal reaches the dots in turn.
 */
#include "features/presence/ui/presence_widgets.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/presence_dot.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/presence/presence_providers.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kPickerDot = 16;

// One row of the status picker.
TapCard* pickerRow(const QString& objectName, const QString& dotStatus, const QString& title,
                   const QString& subtitle, bool current, QWidget* parent)
{
    auto* row = new TapCard(TapCard::Look::row, parent);
    row->setObjectName(objectName);
    row->setText(title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::lg);
    layout->setSpacing(Space::xl);
    layout->addWidget(new PresenceDot(dotStatus, kPickerDot, QColor(Qt::transparent), row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    // The colour is a function, so it comes from the palette current when it is called.
    texts->addWidget(new KitText(
        title, TextStyle::bodyLarge, [] { return KitPalette::current().title; }, row));
    if (!subtitle.isEmpty())
        texts->addWidget(new KitText(
            subtitle, TextStyle::caption, [] { return KitPalette::current().muted; }, row));
    // The stretch of 1 gives the texts the spare width and pushes the check to the far edge.
    layout->addLayout(texts, 1);
    if (current) {
        auto* check = new AppIconView(
            AppIcon::check, IconSize::action, [] { return KitPalette::current().primary; }, row);
        check->setObjectName(u"presenceCurrent"_s);
        layout->addWidget(check);
    }
    return row;
}

// Holds the controller and the status as its own parameters, so the request can finish after the
// sheet and the click handler's captures are gone.
QCoro::Task<> sendManual(std::shared_ptr<PresenceController> controller, QString status)
{
    co_await controller->setManual(status);
}

} // namespace

UserPresenceDot::UserPresenceDot(ProviderScope& scope, const QString& userId, QWidget* parent)
    : PresenceDot(u"offline"_s, kSize, std::nullopt, parent)
    , _controller(scope.read(presenceControllerProvider))
    , _userId(userId)
{
    setObjectName(u"userPresenceDot"_s);
    connect(_controller.get(), &PresenceController::changed, this, &UserPresenceDot::_follow);
    if (!_userId.isEmpty())
        _controller->watch({_userId});
    // Another dot may have fetched this user already; then `watch` adds nothing and no signal need
    // come, so the known status is read now.
    _follow();
}

void UserPresenceDot::_follow()
{
    // `changed` names no user, so the status is looked up at every change.
    setStatus(_controller->statusFor(_userId));
}

QCoro::Task<> showPresencePicker(QWidget* context, ProviderScope& scope)
{
    const std::shared_ptr<PresenceController> controller = scope.read(presenceControllerProvider);
    // Read once at opening; the check does not move while the sheet is open.
    const QString manual = controller->manual();
    auto* content = new QWidget;
    content->setObjectName(u"presencePicker"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::xl, 0, Space::lg);
    column->setSpacing(0);
    auto* title = new KitText(
        L10n::t(u"Set your status"_s), TextStyle::titleSmallSemibold,
        [] { return KitPalette::current().title; }, content);
    title->setContentsMargins(Space::xxl, 0, Space::xxl, Space::md);
    column->addWidget(title);
    KitModalSheet* sheet = KitModalSheet::open(context, content);
    struct Row {
        const char* name;
        QString dot;
        QString title;
        QString subtitle;
        QString value;
    };
    // The dot and the value differ in the first row: it shows "online" but sends "auto".
    const QList<Row> rows{
        {"presenceAuto", u"online"_s, L10n::t(u"Available"_s),
         L10n::t(u"Shown automatically as online / in a call / in a meeting"_s), u"auto"_s},
        {"presenceAway", u"away"_s, L10n::t(u"Away"_s), QString(), u"away"_s},
        {"presenceDnd", u"dnd"_s, L10n::t(u"Do Not Disturb"_s), QString(), u"dnd"_s},
    };
    for (const Row& r : rows) {
        TapCard* row =
            pickerRow(QString::fromLatin1(r.name), r.dot, r.title, r.subtitle, r.value == manual, content);
        const QString value = r.value;
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, controller, value] {
            // Started before the sheet is dismissed: `setManual` stores the status and emits
            // `changed` before its first wait.
            spawn(sendManual(controller, value));
            sheet->dismiss();
        });
        column->addWidget(row);
    }
    // Waits for the sheet only, not for the request a tap has started.
    co_await signalOrGone(sheet, &KitModalSheet::closed);
}

} // namespace quorvel
