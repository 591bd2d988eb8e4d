/*
 * Builds the small widgets that document pages are put together from: placeholders for empty,
 * loading and failed bodies, tappable rows with their texts, badges, dividers and menu buttons.
 * The functions keep no state between calls; they set up a widget, give it an object name in many
 * cases, and hand it over. Where a builder takes no parent, the caller has to place the result in
 * a layout or under a parent, which then owns it. Text and glyph colours are mostly passed as
 * functions that read the current palette instead of as fixed colours.
 */
#include "features/documents/ui/doc_page_parts.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/centred_holder.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel::doc_parts {

namespace {

// Draws either a glyph or a short bold text on a faint disc of the same colour. A glyph other than
// AppIcon::none wins, and the text is then not painted.
class Badge : public QWidget {
public:
    Badge(QString text, AppIcon::Glyph glyph, QColor color, QWidget* parent)
        : QWidget(parent)
        , _text(std::move(text))
        , _glyph(glyph)
        , _color(std::move(color))
    {
        setFixedSize(Size::badgeLarge, Size::badgeLarge);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fallback is looked up at paint time, so a badge without a valid colour of its own
        // takes the primary colour of the palette current at that repaint. glyphBadge relies on
        // this by passing an invalid QColor.
        const QColor color = _color.isValid() ? _color : KitPalette::current().primary;
        p.setPen(Qt::NoPen);
        p.setBrush(KitPalette::tint(color, 0.14));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (_glyph != AppIcon::none) {
            AppIcon::paint(p, QRectF(rect()).adjusted(9, 9, -9, -9), _glyph, color);
            return;
        }
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(FontSize::caption);
        p.setFont(font);
        p.setPen(color);
        p.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    AppIcon::Glyph _glyph;
    QColor _color;
};

} // namespace

QWidget* centredText(const QString& text, const QString& objectName)
{
    auto* label = new KitText(text, TextStyle::body, [] { return KitPalette::current().muted; });
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setContentsMargins(Space::xxxl, 0, Space::xxxl, 0);
    return centredHolder(label);
}

QWidget* centredSpinner()
{
    auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize);
    spinner->setObjectName(u"pageLoading"_s);
    return centredHolder(spinner);
}

// The receiver is the context object of the connection: once it is destroyed, a click no longer
// runs retry. It should therefore be the object that retry works on. The connection keeps its own
// copy of the function, so the caller need not hold on to it.
QWidget* errorWithRetry(const QString& text, QWidget* receiver, std::function<void()> retry)
{
    auto* holder = new QWidget;
    holder->setObjectName(u"pageError"_s);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl);
    column->setSpacing(Space::lg);
    // This stretch and the equal one after the button share the spare height, which keeps text and
    // button together in the middle.
    column->addStretch(1);
    auto* label = new KitText(
        text, TextStyle::body, [] { return KitPalette::current().muted; }, holder);
    label->setObjectName(u"errorText"_s);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    QPushButton* button = KitButton::filled(L10n::t(u"Retry"_s), holder, AppIcon::refresh);
    button->setObjectName(u"retry"_s);
    QObject::connect(button, &QPushButton::clicked, receiver, std::move(retry));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

QWidget* rowTexts(const QString& title, const QString& subtitle, bool boldTitle)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xxs);
    auto* titleText = new KitText(
        title, {.pixelSize = FontSize::body, .weight = boldTitle ? QFont::DemiBold : QFont::Normal},
        [] { return KitPalette::current().title; }, holder);
    titleText->setObjectName(u"rowTitle"_s);
    titleText->setMaxLines(1);
    column->addWidget(titleText);
    // An empty subtitle adds no label at all, so the row has neither a blank second line nor the
    // spacing before it.
    if (!subtitle.isEmpty()) {
        auto* sub = new KitText(
            subtitle, TextStyle::caption, [] { return KitPalette::current().muted; }, holder);
        sub->setObjectName(u"rowSubtitle"_s);
        sub->setMaxLines(2);
        column->addWidget(sub);
    }
    return holder;
}

// The row is a real button with a layout inside it, so keyboard and accessibility behaviour come
// from QPushButton. The layout moves the given parts under the row, which owns them from then on.
// Either leading or trailing may be null.
QAbstractButton* tapRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing,
                        QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, so screen readers need this name; a level row, for
    // example, reads "View only, Open, read and download only".
    row->setAccessibleName(subtitle.isEmpty() ? title : title + u", "_s + subtitle);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::xl, Space::md, Space::xl, Space::md);
    line->setSpacing(Space::lgPlus);
    QWidget* texts = rowTexts(title, subtitle);
    for (QWidget* part : {leading, texts, trailing}) {
        if (!part)
            continue;
        // Without this the parts would receive the mouse events themselves, and a press on them
        // could miss the button.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(part, part == texts ? 1 : 0, part == texts ? Qt::Alignment() : Qt::AlignVCenter);
    }
    // QPushButton works out its size hint from its own text and icon, not from a layout inside it,
    // so the height is set by hand. With texts 40 high and a leading widget 22 high it becomes 56.
    // The trailing widget is not counted.
    row->setMinimumHeight(std::max(texts->sizeHint().height(), leading ? leading->sizeHint().height() : 0) +
                          16);
    return row;
}

QWidget* mutedGlyph(AppIcon::Glyph glyph, double size)
{
    return new AppIconView(glyph, size, [] { return KitPalette::current().muted; });
}

QWidget* circleBadge(const QString& text, const QColor& color, QWidget* parent)
{
    auto* badge = new Badge(text, AppIcon::none, color, parent);
    badge->setObjectName(u"badge"_s);
    return badge;
}

QWidget* glyphBadge(AppIcon::Glyph glyph, QWidget* parent)
{
    auto* badge = new Badge(QString(), glyph, QColor(), parent);
    badge->setObjectName(u"badge"_s);
    // Badge is local to this source file, so the property lets other code read which glyph is
    // shown.
    badge->setProperty("glyph", int(glyph));
    return badge;
}

QWidget* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(Size::divider);
    line->setStyleSheet(u"color: palette(mid);"_s);
    return line;
}

QToolButton* menuButton(const QString& tooltip, QWidget* parent)
{
    auto* button = new KitIconButton(parent);
    button->setIcon(AppIcon::icon(AppIcon::moreVert, [] { return KitPalette::current().muted; }));
    button->setToolTip(tooltip);
    // InstantPopup opens the menu on press, without a delay.
    button->setPopupMode(QToolButton::InstantPopup);
    // QToolButton::setMenu does not take ownership, so the button is made the menu's parent to
    // have both go together.
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    return button;
}

QString englishDate(const QDateTime& time, const QString& pattern)
{
    return ComposedText::date(time, pattern);
}

} // namespace quorvel::doc_parts
