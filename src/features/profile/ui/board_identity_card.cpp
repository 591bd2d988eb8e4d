/*
 * Turns the watched board identity into a card that is rebuilt from scratch instead of updated in
 * place. The constructor leaves an empty, hidden widget; what the watch delivers then goes through
 * _show, which deletes the old content and either stays hidden or builds a new tree under
 * _content. A header and a title panel are part of each built card, while the list of memberships
 * needs at least two entries. Pills and badges are painted by one small widget class, and the
 * helper functions choose its colours and object names.
 */
#include "features/profile/ui/board_identity_card.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/board_classification_color.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kIndependentGreen = 0xFF0E7C5A;

// A small rounded label: the text in its colour on the colour at `fill` opacity, with an optional
// border at `border` opacity.
class Tag : public QWidget {
public:
    // `fill` and `border` are opacities from 0 to 1, and a `border` of 0 leaves the outline out.
    Tag(const QString& text, QColor color, double fill, double border, QWidget* parent)
        : QWidget(parent)
        , _text(text)
        , _color(color)
        , _fill(fill)
        , _border(border)
    {
        setAccessibleName(text);
        // The font is set on the widget itself because sizeHint() measures with it and the painter
        // starts with it; setting it on the painter alone would make size and text disagree.
        QFont f = font();
        f.setPixelSize(FontSize::overline);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        // Fixed in both directions, so a layout with room to spare does not stretch the pill
        // beyond its text.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString text() const { return _text; }
    QSize sizeHint() const override
    {
        // Leaves 8 pixels on the left and right and 3 above and below: a text 40 wide and 14 high
        // gives a tag of 56 by 20.
        return {fontMetrics().horizontalAdvance(_text) + 16, fontMetrics().height() + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path, so the box is drawn half a pixel inside the edge
        // to keep the outline from being cut off. A tag of 56 by 20 gives a box of 55 by 19, whose
        // corner radius of 9.5 makes the ends half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(_border > 0 ? QPen(KitPalette::tint(_color, _border), 1) : Qt::NoPen);
        p.setBrush(KitPalette::tint(_color, _fill));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(_color);
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    QColor _color;
    double _fill;
    double _border;
};

Tag* classificationPill(const QString& text, const QString& code, QWidget* parent)
{
    // The text is only shown; the colour depends on the code, so a reworded or translated text
    // keeps its colour.
    auto* pill = new Tag(text, BoardIdentityCard::classificationColor(code), 0.12, 0.30, parent);
    pill->setObjectName(u"boardClassification"_s);
    return pill;
}

Tag* badge(const QString& objectName, const QString& text, QRgb color, QWidget* parent)
{
    // No outline and a weaker fill than the classification pill, which sets the two apart when
    // they stand in the same row.
    auto* tag = new Tag(text, QColor::fromRgba(color), 0.10, 0, parent);
    tag->setObjectName(objectName);
    return tag;
}

QWidget* membershipRow(const BoardMembership& m, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(u"boardMembershipRow"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, Space::sm, 0, Space::sm);
    layout->setSpacing(Space::mdPlus);
    // Aligned to the top so that the icon stays beside the committee name and does not slide down
    // to the middle of both text lines.
    layout->addWidget(new AppIconView(
                          m.isBoard ? AppIcon::gavel : AppIcon::group, IconSize::action,
                          [] { return KitPalette::current().primary; }, row),
                      0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(Space::xs);
    auto* committee = new KitText(
        m.committee(), TextStyle::bodyBold, [] { return KitPalette::current().title; }, row);
    committee->setObjectName(u"boardMembershipCommittee"_s);
    column->addWidget(committee);
    auto* details = new QHBoxLayout;
    details->setSpacing(Space::sm);
    if (!m.position().isEmpty()) {
        auto* position = new KitText(
            m.position(), TextStyle::label, [] { return KitPalette::current().muted; }, row);
        position->setObjectName(u"boardMembershipPosition"_s);
        details->addWidget(position);
    }
    if (!m.classification().isEmpty())
        details->addWidget(classificationPill(m.classification(), m.classificationCode, row));
    // Chair wins over secretary: a member flagged as both gets the one badge "Chair". Voting is
    // tested on its own below, so a chair who may vote shows "Chair" and "Voting" side by side.
    if (m.isChairperson)
        details->addWidget(badge(u"boardBadgeChair"_s, L10n::t(u"Chair"_s), KitPalette::kBlue, row));
    else if (m.isSecretary)
        details->addWidget(badge(u"boardBadgeSecretary"_s, L10n::t(u"Secretary"_s), KitPalette::kBlue, row));
    if (m.isVotingEligible)
        details->addWidget(badge(u"boardBadgeVoting"_s, L10n::t(u"Voting"_s), kIndependentGreen, row));
    // Takes up the remaining width, which keeps the position and the tags together at the leading
    // edge.
    details->addStretch(1);
    column->addLayout(details);
    layout->addLayout(column, 1);
    return row;
}

} // namespace

BoardIdentityCard::BoardIdentityCard(ProviderScope& scope, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"boardIdentityCard"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Hidden until _show finds a board role, so the page has no empty gap in the meantime.
    hide();
    // Loading and errors are tested before the value, so a value still held during a reload or
    // after a failure hides the card too. The pointer handed to _show belongs to `identity` and
    // must not be kept after the call; _show copies what it needs into the widgets.
    scope.watch(this, myBoardIdentityProvider, [this](const AsyncValue<UserBoardIdentity>& identity) {
        _show(identity.isLoading() || identity.error() ? nullptr : identity.valueOrNull());
    });
}

QColor BoardIdentityCard::classificationColor(const QString& code)
{
    return boardClassificationColor(code);
}

void BoardIdentityCard::_show(const UserBoardIdentity* identity)
{
    // Deleting the widget also takes it out of the layout, and deleting null on the first call
    // does nothing. The pointer is cleared before the early return below, since otherwise the next
    // call would delete the same widget twice.
    delete _content;
    _content = nullptr;
    if (!identity || !identity->hasBoardRole) {
        hide();
        return;
    }
    _content = new QWidget(this);
    _content->setProperty(AppThemeData::kRole, u"card"_s);
    _content->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(Space::lg);

    auto* header = new QHBoxLayout;
    header->setSpacing(Space::lg);
    header->addWidget(
        new AppIconView(
            AppIcon::bank, IconSize::large, [] { return KitPalette::current().primary; }, _content),
        0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::xxs);
    auto* heading = new KitText(
        L10n::t(u"Board & governance"_s), TextStyle::subtitleBold, [] { return KitPalette::current().title; },
        _content);
    heading->setHeading(true);
    titles->addWidget(heading);
    if (!identity->company().isEmpty()) {
        auto* company = new KitText(
            identity->company(), TextStyle::label, [] { return KitPalette::current().muted; }, _content);
        company->setObjectName(u"boardCompany"_s);
        titles->addWidget(company);
    }
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* panel = new QWidget(_content);
    panel->setObjectName(u"boardTitlePanel"_s);
    // The selector names the panel, so the background does not spread to the title and pill inside
    // it. HexArgb keeps the alpha of the 8 % tint; the plain name() would drop it and give a solid
    // colour.
    panel->setStyleSheet(u"#boardTitlePanel { background: %1; border-radius: 10px; }"_s.arg(
        KitPalette::tint(KitPalette::current().primary, 0.08).name(QColor::HexArgb)));
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    auto* title = new KitText(
        identity->title(), TextStyle::bodyLargeSemibold, [] { return KitPalette::current().title; }, panel);
    title->setObjectName(u"boardTitle"_s);
    panelRow->addWidget(title, 1);
    if (!identity->classification().isEmpty())
        panelRow->addWidget(
            classificationPill(identity->classification(), identity->primaryClassificationCode, panel));
    column->addWidget(panel);

    // A single membership gets no list, and the panel above stands alone. Two memberships give the
    // label and two rows.
    if (identity->memberships.size() >= 2) {
        auto* label = new KitText(
            L10n::t(u"Memberships"_s), TextStyle::labelSemibold, [] { return KitPalette::current().muted; },
            _content);
        label->setObjectName(u"boardMembershipsLabel"_s);
        column->addWidget(label);
        for (const BoardMembership& m : identity->memberships)
            column->addWidget(membershipRow(m, _content));
    }
    layout()->addWidget(_content);
    show();
}

} // namespace quorvel
