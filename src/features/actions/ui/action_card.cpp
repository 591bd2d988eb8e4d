/*
 * Draws one action as a card whose lines are built once, in the constructor, from the action and
 * the given time. The status becomes either a tappable button or a plain pill, and both take their
 * colour from actionStatusColor. The button paints itself with the font that its size hint
 * measured, so the two must change together. Each text line added below the title is also recorded
 * in _lines, which lets the contents be read back without searching the widgets. Nothing refreshes
 * the card later: a changed action needs a new one.
 */
#include "features/actions/ui/action_card.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "domain/action_status.h"
#include "domain/meeting_dates.h"
#include "features/actions/actions_listing.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kGreyDark = 0xFF9BB0C2;
constexpr QRgb kGreyLight = 0xFF5E7486;
constexpr int kActionCardArrowSize = 16;

QFont statusFont(const QFont& base)
{
    QFont f = base;
    f.setPixelSize(FontSize::caption);
    f.setWeight(QFont::Bold);
    return f;
}

} // namespace

QColor actionStatusColor(const QString& status, bool dark)
{
    // Compared without regard to letter case, so "InProgress" and "inprogress" are both blue.
    // Whatever matches no case below, an empty status included, ends up amber.
    const QString s = status.toLower();
    if (s == "completed"_L1)
        return QColor::fromRgb(KitPalette::kGreen);
    if (s == "inprogress"_L1)
        return QColor::fromRgb(KitPalette::kBlue);
    if (s == "overdue"_L1 || s == "escalated"_L1)
        return QColor::fromRgb(KitPalette::kRed);
    if (s == "cancelled"_L1)
        return QColor::fromRgb(dark ? kGreyDark : kGreyLight);
    return QColor::fromRgb(KitPalette::kAmber);
}

ActionStatusButton::ActionStatusButton(const QString& status, QWidget* parent)
    : QAbstractButton(parent)
    , _status(status)
{
    KitAccessibility::install();
    // Set before the accessible name, which is read back from text().
    setText(actionStatusLabel(status));
    setToolTip(L10n::t(u"Change status"_s));
    setAccessibleName(text());
    setAccessibleDescription(L10n::t(u"Change status"_s));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ActionStatusButton::sizeHint() const
{
    const QFontMetrics fm(statusFont(font()));
    // A 50-pixel label gives a width of 50 + 10 + 16 + 6 = 82. Painting keeps 10 pixels before the
    // text and 20 for the arrow, which leaves 52, so the label fits. The height is at least 16 + 8
    // = 24.
    return {fm.horizontalAdvance(text()) + 10 + kActionCardArrowSize + 6,
            std::max(fm.height(), kActionCardArrowSize) + 8};
}

void ActionStatusButton::paintEvent(QPaintEvent*)
{
    const QColor colour = actionStatusColor(_status, AppTheme::isDark());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(colour, 1) : Qt::NoPen);
    p.setBrush(KitPalette::tint(colour, 0.12));
    // The half-pixel inset centres the one-pixel focus outline on whole pixels, so it is neither
    // blurred nor cut at the edge. A radius of half the height makes the ends round.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The wide margin always lies on the arrow's side: the right one normally, the left one in a
    // right-to-left layout.
    const QRect textArea =
        rect().adjusted(rtl ? kActionCardArrowSize + 4 : 10, 0, rtl ? -10 : -(kActionCardArrowSize + 4), 0);
    p.setFont(statusFont(font()));
    p.setPen(colour);
    // visualAlignment turns the leading edge into left or right; without it the text would stay on
    // the left in right-to-left layouts.
    p.drawText(textArea, Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading),
               text());
    const QRectF arrow(rtl ? 4 : width() - kActionCardArrowSize - 4, (height() - kActionCardArrowSize) / 2.0,
                       kActionCardArrowSize, kActionCardArrowSize);
    AppIcon::paint(p, arrow, AppIcon::arrowDropDown, colour, rtl);
}

ActionCard::ActionCard(const ActionItem& action, const QDateTime& now, Handlers handlers, QWidget* parent)
    : QWidget(parent)
    , _action(action)
{
    setObjectName(u"actionCard_"_s + action.id);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::sm);
    auto* top = new QHBoxLayout;
    top->setSpacing(Space::md);
    top->addWidget(new AppCardTitle(action.title), 1, Qt::AlignTop);
    // Both conditions matter: an editable action without a menu handler gets the plain pill, so no
    // button is shown that does nothing.
    if (action.canEdit && handlers.statusMenu) {
        auto* button = new ActionStatusButton(action.status);
        button->setObjectName(u"actionStatus"_s);
        // The handler is copied into the lambda because `handlers` is a constructor parameter and
        // is gone by the time of a click.
        connect(button, &QAbstractButton::clicked, this,
                [button, menu = handlers.statusMenu] { menu(button); });
        _status = button;
    } else {
        _status = new AppPill(actionStatusLabel(action.status),
                              actionStatusColor(action.status, AppTheme::isDark()));
        _status->setObjectName(u"actionStatusPill"_s);
    }
    top->addWidget(_status, 0, Qt::AlignTop);
    // Until here the title and status have no parent; adding the row to the content's layout gives
    // them one.
    column->addLayout(top);
    if (!action.description.isEmpty()) {
        auto* description =
            new KitText(action.description, TextStyle::label, [] { return KitPalette::current().muted; });
        // Limits what is shown only; _lines receives the full description.
        description->setMaxLines(2);
        column->addWidget(description);
        _lines.append(action.description);
    }
    // Keeps the widget and its recorded text together. It captures by reference, so it must not
    // outlive the constructor.
    auto addRow = [&](AppIcon::Glyph icon, const QString& text, std::optional<QColor> colour = std::nullopt) {
        column->addWidget(new AppInfoRow(icon, text, colour));
        _lines.append(text);
    };
    if (!action.ownerName.isEmpty())
        addRow(AppIcon::person, L10n::f(u"Owner: {0}"_s, {action.ownerName}));
    if (action.dueDate.isValid()) {
        // Decided only when there is a due date. An action whose status is overdue but which has
        // no date shows no date line, and showsOverdue() stays false.
        _overdue = isOverdueAction(action, now);
        addRow(AppIcon::eventNote,
               L10n::f(u"Due {0}"_s, {meeting_dates::shortDate(action.dueDate.toLocalTime().date())}),
               _overdue ? std::optional<QColor>(QColor::fromRgb(KitPalette::kRed)) : std::nullopt);
    }
    if (!action.priority.isEmpty())
        addRow(AppIcon::flag, L10n::f(u"Priority: {0}"_s, {action.priority}));
    auto* card = new AppListCard(content, std::move(handlers.open));
    auto* holder = new QVBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(card);
}

QStringList ActionCard::lineTexts() const
{
    return _lines;
}

} // namespace quorvel
