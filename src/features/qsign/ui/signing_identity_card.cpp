/*
 * Displays the signing state that two provider watches deliver. The first tells whether the
 * feature is on; only then does _showEnabled() start the second, which follows the user's
 * identity. Both hand their content to _replace(), which holds at most one content widget and
 * hides the whole card when there is none. Content is not updated in place: a new identity answer
 * builds a new card, whose glyph labels GlyphChip paints itself.
 */
#include "features/qsign/ui/signing_identity_card.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/qsign/qsign_providers.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kNafathGreen = KitPalette::kVerifiedGreen;
// Opaque, with the alpha in the leading FF. fixed() goes through fromRgba(), which reads that
// alpha, so 0x000A9D43 would be fully transparent.
constexpr QRgb kSadqGreen = 0xFF0A9D43;

// A rounded label with a glyph before its text. As a service chip: a tinted outline, the glyph white in
// a circle of the colour. As a pill: a tinted fill, the glyph in the colour.
class GlyphChip : public QWidget {
public:
    enum class Look { serviceChip, pill };

    GlyphChip(const QString& text, AppIcon::Glyph glyph, std::function<QColor()> color, Look look,
              QWidget* parent)
        : QWidget(parent)
        , _text(text)
        , _glyph(glyph)
        , _color(std::move(color))
        , _look(look)
    {
        setAccessibleName(text);
        QFont f = font();
        f.setPixelSize(FontSize::caption);
        f.setWeight(QFont::DemiBold);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString text() const { return _text; }
    // A font height of 16 gives a service chip 28 high and a pill 24 high. The width adds the
    // height, for the round glyph end, and 12 for margins; once paintEvent() has taken its
    // margins, the text box is 5 wider than the text.
    QSize sizeHint() const override
    {
        const int h = fontMetrics().height() + (_look == Look::serviceChip ? 12 : 8);
        return {h + fontMetrics().horizontalAdvance(_text) + 12, h};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = _color();
        // Half a pixel in from each edge, so that the outline, 1 wide and centred on its path,
        // fills whole pixels and is not cut off at the widget's border.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = box.height() / 2;
        if (_look == Look::serviceChip) {
            p.setPen(QPen(KitPalette::tint(color, 0.45), 1));
            p.setBrush(KitPalette::tint(color, 0.06));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(KitPalette::tint(color, 0.12));
        }
        p.drawRoundedRect(box, radius, radius);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // For a font height of 16 the service chip's box is 27 high and its circle 21; the pill's
        // are 23 and 17. With insets of 3 and 1 on each side, both looks draw a glyph of 15.
        const double d = box.height() - 6;
        const QRectF circle(rtl ? box.right() - 3 - d : box.left() + 3, box.top() + 3, d, d);
        if (_look == Look::serviceChip) {
            p.setBrush(color);
            p.drawEllipse(circle);
            AppIcon::paint(p, circle.adjusted(3, 3, -3, -3), _glyph, Qt::white, rtl);
        } else {
            AppIcon::paint(p, circle.adjusted(1, 1, -1, -1), _glyph, color, rtl);
        }
        // Needed for both looks: the service chip's pen was set to the pale outline, and the
        // pill's to none, with which no text would be drawn.
        p.setPen(color);
        // The text starts 4 past the glyph and stops 6 before the far edge. In a right-to-left
        // layout the glyph sits at the right, so the box is measured from the other side.
        const QRectF textBox =
            rtl ? QRectF(box.left() + 6, box.top(), circle.left() - box.left() - 10, box.height())
                : QRectF(circle.right() + 4, box.top(), box.right() - circle.right() - 10, box.height());
        p.drawText(textBox, Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading),
                   _text);
    }

private:
    QString _text;
    AppIcon::Glyph _glyph;
    std::function<QColor()> _color;
    Look _look;
};

KitText::ColorFn fixed(QRgb rgb)
{
    return [rgb] { return QColor::fromRgba(rgb); };
}

// The icon and the two title lines every form of the card starts with.
QHBoxLayout* header(AppIcon::Glyph glyph, KitText::ColorFn iconColor, const QString& title,
                    const QString& subtitle, QWidget* card)
{
    // The layout is returned without a parent, so the caller must add it to one of its own. The
    // titles take the stretch, which pushes a widget added after them, such as the "Connected"
    // pill, to the far end.
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::lg);
    row->addWidget(new AppIconView(glyph, IconSize::largePlus, std::move(iconColor), card), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::xxs);
    KitText* heading = new KitText(title, TextStyle::subtitleBold, KitPalette::currentTitle, card);
    heading->setHeading(true);
    titles->addWidget(heading);
    if (!subtitle.isEmpty())
        titles->addWidget(new KitText(subtitle, TextStyle::label, KitPalette::currentMuted, card));
    row->addLayout(titles, 1);
    return row;
}

} // namespace

// Converted to local time first, which can move the day: 22:30 UTC on March 5, 2025 is "Mar 6,
// 2025" in a zone three hours ahead.
QString SigningIdentityCard::formatDate(const QDateTime& time)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time.toLocalTime(), u"MMM d, yyyy"_s);
}

SigningIdentityCard::SigningIdentityCard(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    setObjectName(u"signingIdentityCard"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
    scope.watch(this, qsignEnabledProvider, [this](const AsyncValue<bool>& enabled) {
        // Loading and failure both count as not known, which hides the card instead of claiming
        // that the feature is off. value() is read only when known is true.
        const bool known = !enabled.isLoading() && !enabled.error() && enabled.hasValue();
        _showEnabled(known, known && enabled.value());
    });
}

void SigningIdentityCard::_showEnabled(bool known, bool on)
{
    if (!known || !on) {
        // The watch ends before the content changes, so a later identity cannot replace the
        // disabled card. Deleting a null pointer does nothing, so no test is needed; afterwards
        // the QPointer is null and a later "on" starts a new watch.
        delete _identityWatch.data();
        _replace(known ? _disabledCard() : nullptr);
        return;
    }
    // A repeated "on" keeps the running watch and the card it has drawn.
    if (_identityWatch)
        return;
    // Clears the disabled card before watching. Done afterwards, it would remove an identity card
    // if the callback had already placed one.
    _replace(nullptr);
    _identityWatch = _scope.watch(
        this, qsignIdentityProvider, [this](const AsyncValue<std::optional<QsignIdentity>>& identity) {
            _showIdentity(identity.isLoading() || identity.error() ? nullptr : identity.valueOrNull());
        });
}

// Two levels can be empty: a null pointer stands for loading or failure, a pointer to an empty
// optional for an answer without an identity. Both hide the card, so the double dereference is
// reached only with a real identity.
void SigningIdentityCard::_showIdentity(const std::optional<QsignIdentity>* identity)
{
    _replace(identity && identity->has_value() ? _identityCard(**identity) : nullptr);
}

void SigningIdentityCard::_replace(QWidget* content)
{
    // Deleting the old content also takes it out of the layout, so old and new are never in it
    // together. The card owns the new content from here on and deletes it at the next call.
    delete _content;
    _content = content;
    if (!_content) {
        hide();
        return;
    }
    _content->setParent(this);
    layout()->addWidget(_content);
    show();
}

QWidget* SigningIdentityCard::_disabledCard()
{
    QWidget* card = new KitCard(u"qsignDisabledCard"_s, nullptr);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(Space::lg);
    column->addLayout(header(AppIcon::shieldQuestion, KitPalette::currentMuted,
                             L10n::t(u"Qualified e-signature integration"_s),
                             L10n::t(u"Signing is unavailable until an administrator enables it."_s), card));
    auto* pill = new GlyphChip(L10n::t(u"Turned off by your administrator"_s), AppIcon::lock,
                               KitPalette::currentMuted, GlyphChip::Look::pill, card);
    pill->setObjectName(u"qsignTurnedOff"_s);
    column->addWidget(pill, 0, Qt::AlignLeading);
    return card;
}

QWidget* SigningIdentityCard::_identityCard(const QsignIdentity& identity)
{
    QWidget* card = new KitCard(u"qsignIdentityCard"_s, nullptr);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(Space::lg);

    QHBoxLayout* top = header(AppIcon::shieldCheck, fixed(kNafathGreen), L10n::t(u"Signing & identity"_s),
                              L10n::t(u"Qualified e-signature integration"_s), card);
    auto* connected = new GlyphChip(L10n::t(u"Connected"_s), AppIcon::checkCircle, fixed(KitPalette::kGreen),
                                    GlyphChip::Look::pill, card);
    connected->setObjectName(u"qsignConnected"_s);
    top->addWidget(connected, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* services = new QHBoxLayout;
    services->setSpacing(Space::md);
    auto* nafath = new GlyphChip(L10n::t(u"Nafath"_s), AppIcon::fingerprint, fixed(kNafathGreen),
                                 GlyphChip::Look::serviceChip, card);
    nafath->setObjectName(u"qsignNafathChip"_s);
    services->addWidget(nafath);
    if (identity.isSadq()) {
        // The service's own name, the same in every language.
        auto* sadq = new GlyphChip(u"Sadq"_s, AppIcon::signature, fixed(kSadqGreen),
                                   GlyphChip::Look::serviceChip, card);
        sadq->setObjectName(u"qsignSadqChip"_s);
        services->addWidget(sadq);
    }
    // A simulated identity is marked twice: by this pill and, when it is verified, in the tile's
    // title.
    if (identity.simulated) {
        auto* sandbox = new AppPill(L10n::t(u"Sandbox"_s), QColor::fromRgba(KitPalette::kAmber), {}, card);
        sandbox->setObjectName(u"qsignSandbox"_s);
        services->addWidget(sandbox, 0, Qt::AlignVCenter);
    }
    services->addStretch(1);
    column->addLayout(services);

    auto* tile = new QWidget(card);
    // The style rules below select by this name, so the two must change together. Selecting by
    // name also keeps the border off the child widgets, which a rule without a selector would
    // reach.
    tile->setObjectName(identity.nafathVerified ? u"qsignVerifiedTile"_s : u"qsignNotVerifiedTile"_s);
    const QColor green = QColor::fromRgba(kNafathGreen);
    // HexArgb writes the alpha as well; a plain name() would drop it and turn the pale tints into
    // full colours.
    tile->setStyleSheet(
        identity.nafathVerified
            ? u"#qsignVerifiedTile { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
                  KitPalette::tint(green, 0.08).name(QColor::HexArgb),
                  KitPalette::tint(green, 0.5).name(QColor::HexArgb))
            : u"#qsignNotVerifiedTile { border: 1px solid %1; border-radius: 10px; }"_s.arg(
                  KitPalette::tint(KitPalette::current().outline, 0.6).name(QColor::HexArgb)));
    auto* tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    tileRow->setSpacing(Space::mdPlus);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(Space::xxs);
    if (identity.nafathVerified) {
        tileRow->addWidget(new AppIconView(AppIcon::shieldCheck, IconSize::large, fixed(kNafathGreen), tile),
                           0, Qt::AlignTop);
        KitText* title = new KitText(identity.simulated ? L10n::t(u"Identity verified via Nafath (Sandbox)"_s)
                                                        : L10n::t(u"Identity verified via Nafath"_s),
                                     TextStyle::bodyBold, fixed(kNafathGreen), tile);
        title->setObjectName(u"qsignVerifiedTitle"_s);
        lines->addWidget(title);
        QStringList detail;
        if (!identity.assurance.isEmpty())
            detail.append(identity.assurance);
        // Either part may be missing, and the separator appears only between two: "high" and March
        // 5, 2025 give "high · Mar 5, 2025", while a date alone stands without it.
        if (const QDateTime last = identity.lastVerified(); last.isValid())
            detail.append(formatDate(last));
        if (!detail.isEmpty()) {
            KitText* line =
                new KitText(detail.join(u" · "_s), TextStyle::caption, KitPalette::currentMuted, tile);
            line->setObjectName(u"qsignVerifiedDetail"_s);
            lines->addWidget(line);
        }
        if (identity.signedCount > 0) {
            KitText* count = new KitText(L10n::f(u"{0} document(s) signed"_s, {identity.signedCount}),
                                         TextStyle::caption, KitPalette::currentMuted, tile);
            count->setObjectName(u"qsignSignedCount"_s);
            lines->addWidget(count);
        }
    } else {
        // Assurance, date and signed count are not shown in this branch, even if the record
        // carries them.
        tileRow->addWidget(
            new AppIconView(AppIcon::shieldQuestion, IconSize::large, KitPalette::currentMuted, tile), 0,
            Qt::AlignTop);
        KitText* title = new KitText(L10n::t(u"Identity not verified yet"_s), TextStyle::bodyBold,
                                     KitPalette::currentTitle, tile);
        title->setObjectName(u"qsignNotVerifiedTitle"_s);
        lines->addWidget(title);
        lines->addWidget(
            new KitText(L10n::t(u"You'll verify with Nafath the first time you sign a document."_s),
                        TextStyle::caption, KitPalette::currentMuted, tile));
    }
    tileRow->addLayout(lines, 1);
    column->addWidget(tile);
    return card;
}

} // namespace quorvel
