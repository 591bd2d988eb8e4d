/*
 * Builds the sheet's fixed header and a scrolling list that starts with a spinner, then fills the
 * list once the history arrives. The static entry point creates the sheet, hands it to a modal and
 * starts the load, which runs as a coroutine and may outlive the sheet. When the load ends, the
 * list is emptied and filled either with one tile per entry or with a single centred message. Each
 * tile pairs a painted rail with a column of texts, and the rails join up into one line down the
 * list.
 */
#include "features/signatures/ui/signature_history_sheet.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/reviewpack/reviewpack_providers.h"
#include "features/signatures/signature_task_rules.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Side of the square that holds the round mark; it is also the rail's fixed width and the point
// from which the connecting line is measured.
constexpr int kSignatureHistorySheetDot = 30;
constexpr int kThumbHeight = 44;

// Matches without regard to case, so "Signed" and "signed" give the same glyph. An action outside
// the list gives none, which TimelineRail draws as an empty ring.
AppIcon::Glyph actionIcon(const QString& action)
{
    const QString a = action.toLower();
    if (a == "signed"_L1)
        return AppIcon::signature;
    if (a == "reopenrequested"_L1)
        return AppIcon::sync;
    if (a == "reopenapproved"_L1)
        return AppIcon::lock;
    if (a == "reopenrejected"_L1)
        return AppIcon::shieldBlocked;
    if (a == "declined"_L1)
        return AppIcon::close;
    return AppIcon::none;
}

// The left column of a step: the action's round mark and the line down to the next step.
class TimelineRail : public QWidget {
public:
    TimelineRail(AppIcon::Glyph icon, QColor colour, bool last)
        : _icon(icon)
        , _colour(std::move(colour))
        , _last(last)
    {
        setObjectName(u"timelineRail"_s);
        setFixedWidth(kSignatureHistorySheetDot);
        setMinimumHeight(kSignatureHistorySheetDot);
        // Exposes through the property system whether the connecting line is drawn, since the
        // painting itself can't be queried.
        setProperty("connector", !last);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF dot(0, 0, kSignatureHistorySheetDot, kSignatureHistorySheetDot);
        p.setPen(Qt::NoPen);
        p.setBrush(KitPalette::tint(_colour, 0.12));
        p.drawEllipse(dot);
        // Seven pixels off each side of the 30 pixel mark leave a 16 by 16 square for the glyph or
        // the ring.
        const QRectF inner = dot.adjusted(7, 7, -7, -7);
        if (_icon == AppIcon::none) {
            // The empty circle of an action this version does not know.
            p.setPen(QPen(_colour, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(inner);
        } else {
            AppIcon::paint(p, inner, _icon, _colour);
        }
        // The line is 2 wide and centred under the mark (x from 14 to 16). It starts 2 below the
        // mark and runs to the widget's bottom edge: a rail 80 high gets a line from y 32, 48
        // long. The next tile starts right there because the list has no spacing.
        if (!_last)
            p.fillRect(QRectF(kSignatureHistorySheetDot / 2.0 - 1, kSignatureHistorySheetDot + 2, 2,
                              height() - kSignatureHistorySheetDot - 2),
                       KitPalette::current().outline);
    }

private:
    AppIcon::Glyph _icon;
    QColor _colour;
    bool _last;
};

// The signature image on white with a thin border, fitted to the box.
class SignatureThumb : public QWidget {
public:
    // The width follows the image's proportions at the fixed height but never drops below that
    // height: 300 by 100 gives 132, while 50 by 100 would give 22 and is raised to 44. The inner
    // max keeps a zero image height from dividing by zero.
    explicit SignatureThumb(QImage image) : _image(std::move(image))
    {
        setObjectName(u"signatureThumb"_s);
        setFixedHeight(kThumbHeight);
        setFixedWidth(std::max(kThumbHeight,
                               int(kThumbHeight * double(_image.width()) / std::max(1, _image.height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(QPen(KitPalette::current().outline, 1));
        p.setBrush(Qt::white);
        // The half-pixel inset puts the 1 pixel border on pixel centres and keeps it inside the
        // widget instead of being cut at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
        QSizeF size = _image.size();
        // Fits the image inside the inset area without distortion. In a box of 132 by 44 the area
        // is 126 by 38, so a 300 by 100 image is drawn 114 by 38 and centred.
        size.scale(area.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), _image);
    }

private:
    QImage _image;
};

// The colour goes in as a function that reads the current palette when called, not as a fixed
// value.
KitText* mutedText(const QString& text, KitText::Style style)
{
    return new KitText(text, style, [] { return KitPalette::current().muted; });
}

} // namespace

KitModalSheet* SignatureHistorySheet::open(QWidget* context, ProviderScope& scope,
                                           const MySignatureTask& task)
{
    auto* sheet = new SignatureHistorySheet(scope, task);
    KitModalSheet* modal =
        KitModalSheet::open(context, sheet, KitSheetHeight::draggable(kStartShare, kMinShare, kMaxShare));
    // The load starts only after the modal has the sheet. Both ids are taken by value, so the
    // coroutine keeps its own copies after the caller's task is gone.
    spawn(sheet->_load(task.meetingId, task.id));
    return modal;
}

SignatureHistorySheet::SignatureHistorySheet(ProviderScope& scope, const MySignatureTask& task)
    : _scope(scope)
{
    setObjectName(u"signatureHistorySheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xl, Space::xs, Space::xl, Space::lg);
    column->setSpacing(Space::md);
    auto* header = new QHBoxLayout;
    header->setSpacing(Space::mdPlus);
    header->addWidget(
        new AppIconView(AppIcon::schedule, IconSize::toolbar, [] { return KitPalette::current().primary; }));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::xxs);
    titles->addWidget(new KitText(L10n::t(u"Signature history"_s), TextStyle::titleSmallBold,
                                  [] { return KitPalette::current().title; }));
    KitText* document = mutedText(task.documentName, TextStyle::label);
    document->setMaxLines(1);
    titles->addWidget(document);
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto* divider = new QWidget;
    divider->setFixedHeight(Size::divider);
    divider->setStyleSheet(u"background: %1;"_s.arg(KitPalette::current().outline.name()));
    column->addWidget(divider);

    auto* content = new QWidget;
    _list = new QVBoxLayout(content);
    _list->setContentsMargins(0, Space::md, 0, Space::md);
    _list->setSpacing(0);
    // Stands in until _load empties the list; _loading is true from the start to match it.
    _list->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"signatureHistoryList"_s);
    scroll->setContent(content);
    // The stretch gives the list all the height left over, so the header stays put while the
    // entries scroll.
    column->addWidget(scroll, 1);
}

// Finds the tiles by object name at any depth, so the list is empty until _load has added them.
QList<QWidget*> SignatureHistorySheet::tiles() const
{
    return findChildren<QWidget*>(u"historyTile"_s);
}

QCoro::Task<> SignatureHistorySheet::_load(QString meetingId, QString placeholderId)
{
    // The sheet can be closed while the request is running. This pointer then becomes null, and it
    // must be tested after the await before any member is touched.
    const QPointer<SignatureHistorySheet> self(this);
    const std::shared_ptr<SignaturePlaceholderRepository> repository =
        _scope.read(signaturePlaceholderRepositoryProvider);
    QList<SignHistoryEntry> entries;
    bool failed = false;
    try {
        entries = co_await repository->history(meetingId, placeholderId);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    _loading = false;
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // For an item without a widget the first delete acts on null and does nothing.
    while (QLayoutItem* item = _list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (failed) {
        _showMessage(L10n::t(u"Couldn’t load the history."_s));
        co_return;
    }
    if (entries.isEmpty()) {
        _showMessage(L10n::t(u"No history yet."_s));
        co_return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i)
        _list->addWidget(timelineTile(entries.at(i), i == entries.size() - 1));
    // Takes up the spare height so that a short history stays at the top.
    _list->addStretch(1);
}

// Expects the list to be empty already, as _load leaves it. The text is also kept for message().
void SignatureHistorySheet::_showMessage(const QString& text)
{
    _message = text;
    auto* label = mutedText(text, TextStyle::body);
    label->setObjectName(u"signatureHistoryMessage"_s);
    label->setAlignment(Qt::AlignCenter);
    _list->addSpacing(Space::block);
    _list->addWidget(label);
    _list->addStretch(1);
}

QWidget* SignatureHistorySheet::timelineTile(const SignHistoryEntry& entry, bool last)
{
    const sigtasks::ActionLook look = sigtasks::actionLook(entry.action);
    const QColor colour = QColor::fromRgb(look.colour);
    auto* tile = new QWidget;
    tile->setObjectName(u"historyTile"_s);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::lg);
    // Added without an alignment, so the rail is stretched to the full height of the row and its
    // line can reach the next tile.
    row->addWidget(new TimelineRail(actionIcon(entry.action), colour, last));
    auto* lines = new QVBoxLayout;
    // The gap between steps is this bottom margin, not list spacing, so it lies inside the tile
    // and the rail's line crosses it unbroken.
    lines->setContentsMargins(0, Space::xs, 0, last ? Space::xs : Space::xl);
    lines->setSpacing(Space::xs);
    // Only a known action has a label to translate; an unknown one is shown as it came. A version
    // of 2 adds "  v2", and zero or less adds nothing.
    QString title = look.known ? L10n::t(look.label) : look.label;
    if (entry.version > 0)
        title += u"  v"_s + QString::number(entry.version);
    auto* heading = new KitText(title, TextStyle::bodyBold, [] { return KitPalette::current().title; });
    heading->setObjectName(u"historyAction"_s);
    lines->addWidget(heading);
    QStringList who;
    if (!entry.actorName.isEmpty())
        who.append(entry.actorName);
    const QString when = sigtasks::dateTime(entry.occurredOn);
    if (!when.isEmpty())
        who.append(when);
    // Name and time are joined by a middle dot only when both exist. With one of them the line
    // holds just that, and with neither there is no line.
    if (!who.isEmpty()) {
        KitText* line = mutedText(who.join(u"  \u00B7  "_s), TextStyle::caption);
        line->setObjectName(u"historyWho"_s);
        lines->addWidget(line);
    }
    if (!entry.note.isEmpty()) {
        KitText* note = mutedText(u"\u201C"_s + entry.note + u"\u201D"_s, TextStyle::label);
        note->setObjectName(u"historyNote"_s);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        lines->addWidget(note);
    }
    if (QWidget* thumb = signatureThumbnail(entry.signatureImageBase64))
        lines->addWidget(thumb, 0, Qt::AlignLeading);
    // Attaching the column to the row also makes the tile the parent of the texts and the image
    // added to it above.
    row->addLayout(lines, 1);
    return tile;
}

// Fails in two ways with the same result: the text decodes to nothing, or the bytes are no image
// Qt can read. The caller then leaves the image out. A returned widget has no parent until it is
// added to a layout.
QWidget* SignatureHistorySheet::signatureThumbnail(const QString& base64)
{
    const QByteArray bytes = sigtasks::decodedImage(base64);
    if (bytes.isEmpty())
        return nullptr;
    QImage image;
    if (!image.loadFromData(bytes))
        return nullptr;
    return new SignatureThumb(image);
}

} // namespace quorvel
