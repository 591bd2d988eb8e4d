/*
 * Builds two bottom sheets, a menu of actions for a signature placeholder and a list of
 * participants to pick from, and returns the pick from a coroutine. Both work the same way: the
 * content goes into a KitModalSheet, each SheetChoiceRow writes its value into a shared optional
 * and dismisses the sheet, and the coroutine waits for the sheet to close before it returns that
 * optional. A sheet closed without a click leaves the optional empty. The sheet is opened before
 * the rows are made, because their click handlers need it.
 */
#include "features/reviewpack/ui/placeholder_sheets.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kSide = Space::xxl;

// A circle with the participant's initial.
class InitialBadge : public QWidget {
public:
    InitialBadge(QString initial, QWidget* parent) : QWidget(parent), _initial(std::move(initial))
    {
        setFixedSize(Size::badgeSmall, Size::badgeSmall);
        // The badge sits inside a button row, so clicks must pass through it to the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = KitPalette::current().primary;
        painter.setPen(Qt::NoPen);
        // Disc and letter share the primary colour, the disc as a tint of it, and both are read
        // from the palette at each paint.
        painter.setBrush(KitPalette::tint(primary, 0.16));
        painter.drawEllipse(rect());
        QFont font = this->font();
        font.setPixelSize(FontSize::body);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(primary);
        painter.drawText(rect(), Qt::AlignCenter, _initial);
    }

private:
    QString _initial;
};

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(Size::divider);
    line->setStyleSheet(u"background: %1; border: none;"_s.arg(KitPalette::current().outline.name()));
    return line;
}

} // namespace

// Builds the row from child widgets in a layout. The row takes leading as its child, so callers
// may create that widget without a parent. Every visible child lets the mouse through; a new child
// needs the same attribute, or a click on it would not reach the button.
SheetChoiceRow::SheetChoiceRow(QWidget* leading, const QString& title, const QString& subtitle,
                               QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // paintEvent draws no text of its own; the heading below is what the user sees.
    setText(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kSide, Space::md, kSide, Space::md);
    row->setSpacing(Space::lgPlus);
    leading->setParent(this);
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    auto* heading = new KitText(
        title, TextStyle::bodyLargeMedium, [] { return KitPalette::current().title; }, this);
    heading->setMaxLines(1);
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(heading);
    // With an empty subtitle no second label is made, so the title is centred beside the leading
    // widget and the row is lower.
    if (!subtitle.isEmpty()) {
        auto* detail = new KitText(
            subtitle, TextStyle::label, [] { return KitPalette::current().muted; }, this);
        detail->setMaxLines(1);
        detail->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);
}

// The height follows the layout, so a row with a subtitle asks for more room than one without.
QSize SheetChoiceRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize SheetChoiceRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void SheetChoiceRow::paintEvent(QPaintEvent*)
{
    // An idle row paints nothing and the sheet shows through. Pressed uses the stronger tint,
    // 0.12, and wins over hover and keyboard focus, which share 0.06.
    if (!isDown() && !underMouse() && !hasFocus())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), KitPalette::tint(KitPalette::current().primary, isDown() ? 0.12 : 0.06));
}

QString signerInitial(const QString& name)
{
    // Trimmed first, so "  anna" gives "A" and a name of spaces gives "?" like an empty one.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
}

// The placeholder and rights are taken by value, because the coroutine's frame must own them once
// the caller's arguments are gone. The context is a plain pointer, used before the first wait and
// not after it. With no right set, the sheet still opens, with the header alone.
QCoro::Task<std::optional<PlaceholderAction>>
showPlaceholderMenu(QWidget* context, SignaturePlaceholder placeholder, PlaceholderRights rights)
{
    auto* content = new QWidget;
    content->setObjectName(u"placeholderMenu"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::md, 0, Space::md);
    column->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(kSide, Space::xs, kSide, Space::md);
    header->setSpacing(Space::xxs);
    const QString name = placeholder.assignedUserName.trimmed();
    auto* title = new KitText(
        name.isEmpty() ? L10n::t(u"Signature"_s) : name, TextStyle::bodyLargeBold,
        [] { return KitPalette::current().title; }, content);
    title->setObjectName(u"placeholderMenuTitle"_s);
    title->setMaxLines(1);
    header->addWidget(title);
    if (!placeholder.assignedUserEmail.trimmed().isEmpty()) {
        auto* email = new KitText(
            placeholder.assignedUserEmail.trimmed(), TextStyle::label,
            [] { return KitPalette::current().muted; }, content);
        email->setMaxLines(1);
        header->addWidget(email);
    }
    column->addLayout(header);
    column->addWidget(divider(content));
    // Shared between the click handlers and this coroutine, so that the handler's write is seen
    // after the wait.
    const auto choice = std::make_shared<std::optional<PlaceholderAction>>();
    const QPointer<KitModalSheet> modal = KitModalSheet::open(context, content);
    // The order here is the order of the rows. Labels are translation keys, looked up when the row
    // is built; the last column is the row's object name.
    const struct {
        bool allowed;
        PlaceholderAction action;
        AppIcon::Glyph glyph;
        const char* label;
        const char* name;
    } entries[] = {
        {rights.sign, PlaceholderAction::sign, AppIcon::edit, "Sign", "placeholderMenuSign"},
        {rights.decline, PlaceholderAction::decline, AppIcon::shieldBlocked, "Decline",
         "placeholderMenuDecline"},
        {rights.remove, PlaceholderAction::remove, AppIcon::deleteOutline, "Delete", "placeholderMenuDelete"},
    };
    for (const auto& entry : entries) {
        if (!entry.allowed)
            continue;
        // Every action except sign is shown in the danger colour, and that would include a new
        // entry added to the table.
        const bool danger = entry.action != PlaceholderAction::sign;
        auto* icon = new AppIconView(
            entry.glyph, 22,
            [danger] { return danger ? KitPalette::current().danger : KitPalette::current().primary; },
            nullptr);
        auto* row = new SheetChoiceRow(icon, L10n::t(QString::fromLatin1(entry.label)), {}, content);
        row->setObjectName(QString::fromLatin1(entry.name));
        const PlaceholderAction action = entry.action;
        // The choice is stored before dismiss, since closing the sheet is what lets the waiting
        // coroutine go on and read it. With the sheet as context object, the connection ends when
        // the sheet is destroyed.
        QObject::connect(row, &QAbstractButton::clicked, modal, [choice, modal, action] {
            *choice = action;
            modal->dismiss();
        });
        column->addWidget(row);
    }
    // Control returns to the caller's event loop here; the rows are in place by now, so a click
    // can be answered.
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    co_return *choice;
}

// The list is taken by value so it stays in the coroutine's frame. Rows keep the list's order,
// with no sorting and no merging of duplicates.
QCoro::Task<std::optional<ParticipantMin>> showSignerPicker(QWidget* context,
                                                            QList<ParticipantMin> participants)
{
    auto* content = new QWidget;
    content->setObjectName(u"signerPicker"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, Space::lg, 0, Space::md);
    column->setSpacing(Space::md);
    auto* heading = new KitText(
        L10n::t(u"Assign signature to"_s), TextStyle::subtitleHeavy,
        [] { return KitPalette::current().title; }, content);
    heading->setContentsMargins(kSide, 0, kSide, 0);
    heading->setHeading(true);
    column->addWidget(heading);
    const auto choice = std::make_shared<std::optional<ParticipantMin>>();
    // An empty list still opens a sheet. The equal stretches above and below centre the message,
    // and as there are no rows the result is none.
    if (participants.isEmpty()) {
        auto* empty = new KitText(
            L10n::t(u"No participants found."_s), TextStyle::body, [] { return KitPalette::current().muted; },
            content);
        empty->setObjectName(u"signerPickerEmpty"_s);
        empty->setAlignment(Qt::AlignHCenter);
        column->addStretch(1);
        column->addWidget(empty);
        column->addStretch(1);
    }
    const QPointer<KitModalSheet> modal =
        KitModalSheet::open(context, content, KitSheetHeight::draggable(0.6, 0.3, 0.9));
    if (!participants.isEmpty()) {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const ParticipantMin& p : participants) {
            const QString email = p.email.trimmed();
            // A participant without a name is titled by the e-mail, while the badge, made from the
            // name, shows "?".
            const QString title = p.name.trimmed().isEmpty() ? email : p.name.trimmed();
            const QString role = p.role.trimmed();
            // The e-mail and a role "Chair" are joined by a middle dot; without a role the e-mail
            // stands alone.
            const QString subtitle = role.isEmpty() ? email : email + u" · "_s + role;
            auto* row =
                new SheetChoiceRow(new InitialBadge(signerInitial(p.name), nullptr), title, subtitle, list);
            row->setObjectName(u"signerPickerRow"_s);
            // A copy of the participant travels with the handler, so the pick does not point back
            // into the list.
            const ParticipantMin chosen = p;
            QObject::connect(row, &QAbstractButton::clicked, modal, [choice, modal, chosen] {
                *choice = chosen;
                modal->dismiss();
            });
            rows->addWidget(row);
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading its
        // rows.
        rows->addStretch(1);
        auto* scroll = new KitScrollArea(content);
        scroll->setContent(list);
        column->addWidget(scroll, 1);
    }
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    co_return *choice;
}

} // namespace quorvel
