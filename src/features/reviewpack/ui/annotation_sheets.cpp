/*
 * Builds the annotation details sheet and the annotation filter sheet from shared parts: sheetRow
 * for the tappable lines, sheetDivider for the separators, and a label and icon looked up by
 * annotation type. The sheets only report: tapping a row emits chosen with an action id or a
 * filter value, and the code here neither changes the annotation nor closes the sheet. The type
 * strings are tested both in annotationTypeLabel and in AnnotationTypeIcon::paintEvent, so a new
 * type needs a branch in each.
 */
#include "features/reviewpack/ui/annotation_sheets.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QColor kDeleteRed = QColor::fromRgba(KitPalette::kRed);

KitText* titleText(const QString& text, QWidget* parent)
{
    // The colour is given as a function that looks up the current palette when called, not as a
    // fixed value.
    auto* label = new KitText(
        text, TextStyle::subtitleSemibold, [] { return KitPalette::current().title; }, parent);
    label->setMaxLines(1);
    return label;
}

KitText* mutedText(const QString& text, QWidget* parent)
{
    auto* label = new KitText(
        text, TextStyle::caption, [] { return KitPalette::current().muted; }, parent);
    label->setMaxLines(1);
    return label;
}

} // namespace

QString annotationTypeLabel(const QString& type)
{
    if (type == u"highlight"_s)
        return L10n::t(u"Highlight"_s);
    if (type == u"rectangle"_s || type == u"box"_s)
        return L10n::t(u"Box"_s);
    if (type == u"ink"_s)
        return L10n::t(u"Drawing"_s);
    if (type == u"line"_s)
        return L10n::t(u"Line"_s);
    if (type == u"underline"_s)
        return L10n::t(u"Underline"_s);
    if (type == u"text"_s)
        return L10n::t(u"Text"_s);
    if (type == u"signature"_s)
        return L10n::t(u"Signature"_s);
    if (type == u"pointer"_s)
        return L10n::t(u"Pointer"_s);
    // Takes "note" as well as any unknown or empty type, so an unfamiliar annotation still gets a
    // name. The icon falls back in the same way.
    return L10n::t(u"Note"_s);
}

AnnotationTypeIcon::AnnotationTypeIcon(QString type, QColor color, int size, QWidget* parent)
    : QWidget(parent)
    , _type(std::move(type))
    , _color(color)
{
    setObjectName(u"annotationTypeIcon"_s);
    setFixedSize(size, size);
    // Lets mouse events through to the widget beneath, so the icon does not swallow a tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AnnotationTypeIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double w = r.width();
    // The stroke grows with the icon but never gets thinner than 1.5: size 28 leaves w 24 and a
    // pen of 2, while size 18 leaves w 14, where 14 / 12 is raised to 1.5. The offsets below are
    // all shares of w, vertical ones too, which works because the widget is fixed to a square.
    QPen pen(_color, std::max(1.5, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QString& t = _type;
    if (t == u"highlight"_s) {
        AppIcon::paint(p, r, AppIcon::highlight, _color);
    } else if (t == u"rectangle"_s || t == u"box"_s) {
        p.drawRect(r.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12));
    } else if (t == u"ink"_s) {
        AppIcon::paint(p, r, AppIcon::gesture, _color);
    } else if (t == u"line"_s) {
        // A rising line chart.
        QPainterPath path(QPointF(r.left() + w * 0.1, r.bottom() - w * 0.2));
        // With w 24 the corners lie at (2.4, 19.2), (9.1, 12), (14.4, 15.6) and (21.6, 4.8) inside
        // r: up, a small dip, then up to the right.
        path.lineTo(r.left() + w * 0.38, r.top() + w * 0.5);
        path.lineTo(r.left() + w * 0.6, r.top() + w * 0.65);
        path.lineTo(r.right() - w * 0.1, r.top() + w * 0.2);
        p.drawPath(path);
    } else if (t == u"underline"_s) {
        QFont font = p.font();
        // Smaller than the letter of the text icon and shifted up by 0.12 of the width, which
        // leaves room for the line drawn beneath it.
        font.setPixelSize(int(w * 0.7));
        font.setBold(true);
        p.setFont(font);
        p.drawText(r.adjusted(0, -w * 0.12, 0, -w * 0.12), Qt::AlignCenter, u"U"_s);
        p.drawLine(QPointF(r.left() + w * 0.2, r.bottom() - w * 0.06),
                   QPointF(r.right() - w * 0.2, r.bottom() - w * 0.06));
    } else if (t == u"text"_s) {
        QFont font = p.font();
        font.setPixelSize(int(w * 0.85));
        font.setBold(true);
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, u"T"_s);
    } else if (t == u"signature"_s) {
        AppIcon::paint(p, r, AppIcon::signature, _color);
    } else if (t == u"pointer"_s) {
        annopaint::paintPointer(p, r, _color);
    } else {
        // The one drawing that is not given _color, so the annotation's colour has no effect on it
        // here.
        annopaint::paintStickyNote(p, r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1));
    }
}

// The row takes over `icon` and `trailing` by becoming their parent, so they are deleted with it
// and must not be shared between rows. Either may be null, which leaves its place out of the
// layout.
QWidget* sheetRow(QWidget* icon, const QString& title, const QString& subtitle, QWidget* trailing,
                  std::function<void()> onTap, QWidget* parent)
{
    auto* row = new TapCard(TapCard::Look::row, parent);
    row->setText(title);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::xl, Space::md, Space::lg, Space::md);
    line->setSpacing(Space::lg);
    if (icon) {
        icon->setParent(row);
        line->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    KitText* titleLabel = new KitText(
        title, TextStyle::body, [] { return KitPalette::current().title; }, row);
    titleLabel->setObjectName(u"rowTitle"_s);
    titleLabel->setMaxLines(1);
    texts->addWidget(titleLabel);
    // No label is made for an empty subtitle, so the row does not reserve a blank second line.
    if (!subtitle.isEmpty()) {
        KitText* sub = mutedText(subtitle, row);
        sub->setObjectName(u"rowSubtitle"_s);
        texts->addWidget(sub);
    }
    // The stretch gives the texts all the spare width and so pushes the trailing widget to the
    // right edge.
    line->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(row);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    // The row is also the connection's context, so the handler goes away with it. Without a
    // handler the row is disabled and does not react to taps.
    if (onTap)
        QObject::connect(row, &QAbstractButton::clicked, row, onTap);
    else
        row->setEnabled(false);
    return row;
}

QWidget* sheetDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(u"sheetDivider"_s);
    line->setFixedHeight(Size::divider);
    line->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha in the colour's name; the default format drops it and would draw the
    // 25 % tint as a solid line.
    line->setStyleSheet(
        u"background: %1;"_s.arg(KitPalette::tint(KitPalette::current().muted, 0.25).name(QColor::HexArgb)));
    return line;
}

QString AnnotationDetailsSheet::subtitleOf(const PackAnnotation& a)
{
    // For a shared annotation on page 3 by Anna this gives "Page 3 • Shared • Anna" in English. A
    // name that is blank after trimming is left out together with its bullet.
    QStringList parts{L10n::f(u"Page {0}"_s, {a.pageNo}),
                      a.isShared ? L10n::t(u"Shared"_s) : L10n::t(u"Private"_s)};
    const QString author = a.createdByName.trimmed();
    if (!author.isEmpty())
        parts.append(author);
    return ComposedText::join(parts, u" • "_s);
}

AnnotationDetailsSheet::AnnotationDetailsSheet(const PackAnnotation& a, bool mine, QColor accent,
                                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"annotationDetailsSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Space::md, 0, Space::xl);
    column->setSpacing(Space::xs);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(Space::xl, Space::xs, Space::xl, Space::xs);
    head->setSpacing(Space::lg);
    // An annotation without a colour of its own is shown in the caller's accent colour.
    head->addWidget(new AnnotationTypeIcon(a.annotationType, a.data.color.value_or(accent), 28, this));
    auto* texts = new QVBoxLayout;
    KitText* title = titleText(annotationTypeLabel(a.annotationType), this);
    title->setObjectName(u"detailsTitle"_s);
    texts->addWidget(title);
    KitText* sub = mutedText(subtitleOf(a), this);
    sub->setObjectName(u"detailsSubtitle"_s);
    texts->addWidget(sub);
    head->addLayout(texts, 1);
    column->addLayout(head);
    if (!a.noteText.isEmpty()) {
        auto* note = new KitText(
            a.noteText, TextStyle::body, [] { return KitPalette::current().title; }, this);
        note->setObjectName(u"detailsNote"_s);
        note->setContentsMargins(Space::xl, Space::xs, Space::xl, Space::xs);
        column->addWidget(note);
    }
    column->addWidget(sheetDivider(this));
    // Someone else's annotation ends with the author line. The early return skips all action rows,
    // so a sheet built with `mine` false never emits chosen.
    if (!mine) {
        const QString author = a.createdByName.trimmed();
        auto* by = new KitText(
            author.isEmpty() ? L10n::t(u"Created by another participant."_s)
                             : L10n::f(u"Created by {0}."_s, {author}),
            TextStyle::label, [] { return KitPalette::current().muted; }, this);
        by->setObjectName(u"detailsCreatedBy"_s);
        by->setContentsMargins(Space::xl, Space::md, Space::xl, Space::md);
        column->addWidget(by);
        return;
    }
    // Adds one action row. The tap handler copies `id`, as it runs long after this constructor has
    // returned. An invalid `tone`, which is what {} gives, stands for the palette's muted colour.
    const auto action = [this, column](const QString& id, AppIcon::Glyph glyph, const QString& text,
                                       QColor tone) {
        auto* icon = new AppIconView(glyph, IconSize::toolbar,
                                     [tone] { return tone.isValid() ? tone : KitPalette::current().muted; });
        QWidget* row = sheetRow(
            icon, text, {}, nullptr, [this, id] { Q_EMIT chosen(id); }, this);
        row->setObjectName(u"detailsAction_"_s + id);
        column->addWidget(row);
    };
    // The type can match only one of the two edit rows, so a note or text annotation gets three
    // actions and any other type gets two.
    if (a.annotationType == u"note"_s)
        action(u"note"_s, AppIcon::edit, L10n::t(u"Edit note text"_s), {});
    if (a.annotationType == u"text"_s)
        action(u"text"_s, AppIcon::edit, L10n::t(u"Edit text"_s), {});
    // Both directions send the same id "share", so the receiver has to look at the annotation's
    // own isShared to know which way to switch.
    if (a.isShared)
        action(u"share"_s, AppIcon::lock, L10n::t(u"Make private"_s), {});
    else
        action(u"share"_s, AppIcon::group, L10n::t(u"Share with attendees"_s), {});
    action(u"delete"_s, AppIcon::deleteOutline, L10n::t(u"Delete"_s), kDeleteRed);
}

AnnotationFilterSheet::AnnotationFilterSheet(const QString& current, const QStringList& authors,
                                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"annotationFilterSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Space::md, 0, Space::xl);
    column->setSpacing(Space::xxs);
    KitText* heading = titleText(L10n::t(u"Show annotations"_s), this);
    heading->setContentsMargins(Space::xl, Space::xs, Space::xl, Space::md);
    column->addWidget(heading);
    column->addWidget(sheetDivider(this));
    // `current` is captured by reference, which holds because `entry` is used only inside this
    // constructor; the tap handler outlives it and therefore copies `value`. The tick goes to the
    // row whose value equals `current` exactly, so a filter that is not listed leaves every row
    // without one.
    const auto entry = [this, column, &current](const QString& value, const QString& text) {
        QWidget* check = nullptr;
        if (value == current)
            check = new AppIconView(AppIcon::check, IconSize::action,
                                    [] { return KitPalette::current().primary; });
        QWidget* row = sheetRow(
            nullptr, text, {}, check, [this, value] { Q_EMIT chosen(value); }, this);
        row->setObjectName(u"filterEntry"_s);
        // All rows share one object name, so this property is what tells them apart.
        row->setProperty("filterValue", value);
        column->addWidget(row);
    };
    entry(u"all"_s, L10n::t(u"All annotations"_s));
    entry(u"mine"_s, L10n::t(u"My annotations"_s));
    // The second divider appears only when author rows follow it.
    if (!authors.isEmpty())
        column->addWidget(sheetDivider(this));
    // Rows keep the order of `authors`. The name itself is the filter value, while only the label
    // around it is translated.
    for (const QString& author : authors)
        entry(author, L10n::f(u"{0}'s annotations"_s, {author}));
}

} // namespace quorvel
