/*
 * Builds two frameless yellow dialogs for sticky notes, the full sheet and a text-only composer,
 * and the coroutines that open them and wait for the answer. Both make their text box with
 * noteEditor and paint their own rounded card, since the windows are translucent. An answer is
 * stored before accept() is called and read by the coroutine once the dialog is done. Cancelling,
 * closing, or losing the dialog with its parent gives no answer.
 */
#include "features/reviewpack/ui/sticky_note_sheet.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Fixed note colours, the same in light and dark theme: kPaper for the card, kBand for the header,
// kInk for icons, labels and filled buttons, kText for the note itself.
const QColor kPaper = QColor::fromRgba(0xFFF8F4CD);
const QColor kBand = QColor::fromRgba(0xFFF3E272);
const QColor kInk = QColor::fromRgba(0xFF6B5E12);
const QColor kText = QColor::fromRgba(0xFF3D360A);

// A flat button painted by the caller's colours: a tap target in the note's own look.
QPushButton* noteButton(const QString& label, QColor fill, QColor text, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setCursor(Qt::PointingHandCursor);
    // Zero alpha means a button without a fill: it gets the small height and the word transparent
    // in its style. QColor::name() leaves alpha out, so Qt::transparent would otherwise come out
    // as black.
    button->setMinimumHeight(fill.alpha() ? Size::iconButtonLarge : Size::iconButtonSmall);
    button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                          "padding: 0 16px; font-weight: 600; }"_s.arg(
                              fill.alpha() ? fill.name() : u"transparent"_s, text.name()));
    return button;
}

// The text box shared by both dialogs. It is see-through, so the paper painted by the dialog shows
// behind it.
QPlainTextEdit* noteEditor(const QString& text, int minLines, int maxLines, QWidget* parent)
{
    auto* editor = new QPlainTextEdit(parent);
    editor->setPlainText(text);
    editor->setPlaceholderText(L10n::t(u"Write your note…"_s));
    editor->setFrameShape(QFrame::NoFrame);
    QFont font = editor->font();
    font.setPixelSize(FontSize::subtitle);
    editor->setFont(font);
    editor->setStyleSheet(u"QPlainTextEdit { background: transparent; color: %1; }"_s.arg(kText.name()));
    // Line counts become pixels with the font set above, plus a fixed 12. With a line spacing of
    // 20, 3 to 8 lines give 72 to 172 pixels; longer text scrolls inside the box.
    const int line = QFontMetrics(font).lineSpacing();
    editor->setMinimumHeight(minLines * line + 12);
    editor->setMaximumHeight(maxLines * line + 12);
    return editor;
}

} // namespace

// Lays out header, body and footer from params, with readOnly deciding which parts exist: a
// read-only note gets no editor, no sharing toggle, and neither Delete nor Save, so it can only be
// closed. _shared starts as a copy that the toggle changes, while _params stays as it was given.
StickyNoteSheet::StickyNoteSheet(const StickyNoteParams& params, QWidget* parent)
    : QDialog(parent)
    , _params(params)
    , _shared(params.shared)
{
    setObjectName(u"stickyNoteSheet"_s);
    setWindowTitle(L10n::t(u"Sticky note"_s));
    // With no window background or frame, the corners outside the rounded card stay clear;
    // paintEvent draws the card.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);
    setMaximumWidth(Size::messageColumn);
    setMinimumWidth(360);
    const bool editable = !params.readOnly;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(u"stickyNoteHeader"_s);
    header->setAttribute(Qt::WA_StyledBackground);
    // The radius matches the 14 used in paintEvent, so the band follows the card's top corners.
    // The id selector keeps the style off the buttons inside the header.
    header->setStyleSheet(u"#stickyNoteHeader { background: %1; border-top-left-radius: 14px; "
                          "border-top-right-radius: 14px; }"_s.arg(kBand.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(Space::xl, Space::mdPlus, Space::md, Space::mdPlus);
    headerRow->setSpacing(Space::md);
    auto* sharingButton = new QPushButton(header);
    sharingButton->setObjectName(u"stickyNoteSharing"_s);
    sharingButton->setFlat(true);
    sharingButton->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    sharingButton->setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* sharingRow = new QHBoxLayout(sharingButton);
    sharingRow->setContentsMargins(0, 0, 0, 0);
    sharingRow->setSpacing(Space::md);
    _sharingIcon = new AppIconView(
        AppIcon::group, 18, [] { return kInk; }, sharingButton);
    sharingRow->addWidget(_sharingIcon);
    _sharingLabel = new KitText(
        QString(), TextStyle::bodyBold, [] { return kInk; }, sharingButton);
    _sharingLabel->setObjectName(u"stickyNoteSharingLabel"_s);
    sharingRow->addWidget(_sharingLabel);
    if (editable) {
        auto* arrow = new AppIconView(
            AppIcon::arrowDropDown, 18, [] { return kInk; }, sharingButton);
        arrow->setObjectName(u"stickyNoteSharingArrow"_s);
        sharingRow->addWidget(arrow);
        // Flips only the sheet's own copy; the choice reaches the caller when _finish puts it in
        // the answer, so closing the sheet drops it.
        connect(sharingButton, &QPushButton::clicked, this, [this] {
            _shared = !_shared;
            _showSharing();
        });
    }
    sharingButton->setMinimumSize(sharingRow->sizeHint());
    headerRow->addWidget(sharingButton);
    headerRow->addStretch(1);
    auto* close = new QPushButton(header);
    close->setObjectName(u"stickyNoteClose"_s);
    close->setIcon(AppIcon::icon(AppIcon::close, kInk));
    close->setFlat(true);
    close->setToolTip(L10n::t(u"Close"_s));
    close->setAccessibleName(close->toolTip());
    close->setStyleSheet(u"QPushButton { border: none; background: transparent; padding: 6px; }"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close);
    column->addWidget(header);

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(Space::xl, Space::mdPlus, Space::xl, Space::mdPlus);
    bodyColumn->setSpacing(Space::sm);
    QColor authorColor = kInk;
    authorColor.setAlphaF(0.85);
    auto* author = new KitText(
        params.author + u", "_s + _when(params.time), TextStyle::captionLargeSemibold,
        [authorColor] { return authorColor; }, body);
    author->setObjectName(u"stickyNoteAuthor"_s);
    bodyColumn->addWidget(author);
    // _editor stays null for a read-only note; _finish and the focus call at the end test for
    // that.
    if (editable) {
        _editor = noteEditor(params.text, 3, 8, body);
        _editor->setObjectName(u"stickyNoteEditor"_s);
        bodyColumn->addWidget(_editor);
    } else {
        auto* text = new KitText(
            params.text.isEmpty() ? L10n::t(u"(empty note)"_s) : params.text, TextStyle::subtitle,
            [] { return kText; }, body);
        text->setObjectName(u"stickyNoteText"_s);
        bodyColumn->addWidget(text);
    }
    column->addWidget(body, 1);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(Size::divider);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(u"background: rgba(0,0,0,33);"_s);
    column->addWidget(divider);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(Space::lg, Space::md, Space::lg, Space::lg);
    // A new note has nothing to delete yet, so Delete needs isExisting as well.
    if (editable && params.isExisting) {
        QPushButton* remove =
            noteButton(L10n::t(u"Delete"_s), Qt::transparent, QColor::fromRgba(KitPalette::kRed), this);
        remove->setObjectName(u"stickyNoteDelete"_s);
        remove->setIcon(AppIcon::icon(AppIcon::deleteOutline, QColor::fromRgba(KitPalette::kRed)));
        connect(remove, &QPushButton::clicked, this, [this] { _finish(true); });
        footer->addWidget(remove);
    }
    footer->addStretch(1);
    if (editable) {
        QPushButton* save = noteButton(params.isExisting ? L10n::t(u"Save"_s) : L10n::t(u"Add note"_s), kInk,
                                       Qt::white, this);
        save->setObjectName(u"stickyNoteSave"_s);
        connect(save, &QPushButton::clicked, this, [this] { _finish(false); });
        footer->addWidget(save);
    }
    column->addLayout(footer);
    _showSharing();
    if (_editor)
        _editor->setFocus();
}

// A missing and an invalid time both read as "now". Otherwise the time is moved to the local zone
// first, so 14:05 there ends in "2:05 PM"; the English locale keeps month names and AM or PM the
// same whatever the system language.
QString StickyNoteSheet::_when(const std::optional<QDateTime>& time)
{
    if (!time || !time->isValid())
        return L10n::t(u"now"_s);
    return QLocale(QLocale::English).toString(time->toLocalTime(), u"d MMM yyyy, h:mm AP"_s);
}

void StickyNoteSheet::_showSharing()
{
    _sharingLabel->setText(_shared ? L10n::t(u"Shared"_s) : L10n::t(u"Private"_s));
    // The member is declared as a plain QWidget; the cast holds because the constructor stores an
    // AppIconView there.
    auto* icon = static_cast<AppIconView*>(_sharingIcon);
    icon->setGlyph(_shared ? AppIcon::group : AppIcon::lock);
}

// Both Delete and Save end here. The answer is stored before accept(), because showStickyNoteSheet
// reads it once the dialog is done. Delete also carries the sharing and text along, so a receiver
// must test remove first.
void StickyNoteSheet::_finish(bool remove)
{
    _answer = StickyNoteAnswer{remove, _shared, _editor ? _editor->toPlainText() : _params.text};
    accept();
}

void StickyNoteSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPaper);
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
}

// Edits text only, so it answers with a string. Cancel leaves _answer unset, while saving an empty
// box stores an empty string, so callers can tell the two apart.
NoteComposerDialog::NoteComposerDialog(const QString& initialText, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"noteComposer"_s);
    setWindowTitle(L10n::t(u"Sticky note"_s));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName(u"noteComposerHeader"_s);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(u"#noteComposerHeader { background: %1; border-top-left-radius: 10px; "
                          "border-top-right-radius: 10px; }"_s.arg(kBand.name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    auto* title = new KitText(
        L10n::t(u"Sticky note"_s), TextStyle::bodyLargeHeavy, [] { return kInk; }, header);
    title->setHeading(true);
    headerRow->addWidget(title);
    column->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(Space::lg, Space::md, Space::lg, Space::lg);
    body->setSpacing(Space::md);
    _editor = noteEditor(initialText, 3, 6, this);
    _editor->setObjectName(u"noteComposerText"_s);
    body->addWidget(_editor);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* cancel = noteButton(L10n::t(u"Cancel"_s), Qt::transparent, kInk, this);
    cancel->setObjectName(u"noteComposerCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    row->addSpacing(Space::md);
    QPushButton* save = noteButton(L10n::t(u"Save"_s), kInk, Qt::white, this);
    save->setObjectName(u"noteComposerSave"_s);
    connect(save, &QPushButton::clicked, this, [this] {
        _answer = _editor->toPlainText();
        accept();
    });
    row->addWidget(save);
    body->addLayout(row);
    column->addLayout(body);
    _editor->setFocus();
}

void NoteComposerDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPaper);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

// Opens the sheet over the window of context and suspends until it is answered. The result is
// empty when the user closes it without choosing, and also when the sheet is destroyed meanwhile.
QCoro::Task<std::optional<StickyNoteAnswer>> showStickyNoteSheet(QWidget* context, StickyNoteParams params)
{
    // A QPointer, because the sheet is a child of the window and can be deleted with it during the
    // wait; it then turns null and is checked before use.
    QPointer<StickyNoteSheet> sheet = new StickyNoteSheet(params, context ? context->window() : nullptr);
    sheet->open();
    const int answer = co_await dialogAnswer(sheet.data());
    if (!sheet)
        co_return std::nullopt;
    // Copied out before the sheet is released; after deleteLater() the coroutine no longer touches
    // it.
    const std::optional<StickyNoteAnswer> result =
        answer == QDialog::Accepted ? sheet->answer() : std::nullopt;
    sheet->deleteLater();
    co_return result;
}

// Works as showStickyNoteSheet does, but an empty string is a real answer here, and only nullopt
// means that nothing was saved.
QCoro::Task<std::optional<QString>> showNoteComposer(QWidget* context, QString initialText)
{
    QPointer<NoteComposerDialog> dialog =
        new NoteComposerDialog(initialText, context ? context->window() : nullptr);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    const std::optional<QString> result = answer == QDialog::Accepted ? dialog->answer() : std::nullopt;
    dialog->deleteLater();
    co_return result;
}

} // namespace quorvel
