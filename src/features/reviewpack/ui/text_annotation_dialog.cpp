/*
 * Runs the dialog in which the user types a text annotation and picks its font, size, styles,
 * direction and colour, with a live preview. The widgets hold the choices, except for the colour,
 * which lives in _color. current() reads them all into one result; _refresh redraws the preview
 * from it after a change, and _submit stores it trimmed as the answer. showTextAnnotationDialog
 * opens the dialog, waits, and hands that answer to the caller.
 */
#include "features/reviewpack/ui/text_annotation_dialog.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/reviewpack/ui/annotation_colour_dialog.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

// A 40 by 36 rounded key that switches one text style on and off.
class TextStyleKey : public QAbstractButton {
public:
    TextStyleKey(const QString& label, QFont font, QWidget* parent) : QAbstractButton(parent), _font(font)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setFixedSize(Size::iconButton, Size::iconButtonSmall);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QAbstractButton draws nothing itself, so the key's whole look is made here; the checked
    // state picks both the fill and the text colour.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? QColor::fromRgba(0xFF117AE0) : QColor::fromRgba(0xFFEEF2F7));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setFont(_font);
        painter.setPen(isChecked() ? QColor(Qt::white) : QColor::fromRgba(0xFF334155));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QFont _font;
};

namespace {

QFont keyFont(int weight, bool italic, bool underline)
{
    QFont font;
    font.setPixelSize(FontSize::label);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

} // namespace

// The order matters: the constructor falls back to the first entry for a family that isn't listed.
const QStringList& TextAnnotationDialog::fonts()
{
    static const QStringList list{
        u"Segoe UI"_s,        u"Arial"_s,   u"Tahoma"_s,           u"Calibri"_s,
        u"Times New Roman"_s, u"Tajawal"_s, u"Noto Sans Arabic"_s, u"Traditional Arabic"_s};
    return list;
}

// Whole numbers only, since the picker labels them through int(): 10.5 would read as 10. The list
// must keep 14, which the constructor looks up as its fallback.
const QList<double>& TextAnnotationDialog::sizes()
{
    static const QList<double> list{8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 40};
    return list;
}

// Builds the form from initial and connects it last. title is the untranslated source text, as it
// goes through L10n::t here.
TextAnnotationDialog::TextAnnotationDialog(const QString& title, const TextAnnotationResult& initial,
                                           QWidget* parent)
    : QDialog(parent)
    , _color(initial.color)
{
    annopaint::installFontSubstitutes();
    setObjectName(u"textAnnotationDialog"_s);
    setWindowTitle(L10n::t(title));
    setFixedWidth(460 + 48);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Space::xxxl, Space::xxl, Space::xxxl, Space::xl);
    outer->setSpacing(Space::lg);
    auto* heading = new KitText(
        L10n::t(title), TextStyle::titleSemibold, [] { return KitPalette::current().title; }, this);
    heading->setHeading(true);
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _text = new QPlainTextEdit(content);
    _text->setObjectName(u"textAnnotationText"_s);
    _text->setPlaceholderText(L10n::t(u"Type your text…"_s));
    _text->setPlainText(initial.text);
    const int line = _text->fontMetrics().lineSpacing();
    _text->setMinimumHeight(2 * line + 16);
    _text->setMaximumHeight(4 * line + 16);
    column->addWidget(_text);
    column->addSpacing(Space::lg);

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(Space::md);
    _font = new QComboBox(content);
    _font->setObjectName(u"textAnnotationFont"_s);
    _font->setAccessibleName(L10n::t(u"Font"_s));
    _font->setToolTip(L10n::t(u"Font"_s));
    _font->addItems(fonts());
    // indexOf gives -1 for an unknown family, which max turns into 0, the first font. The
    // annotation then takes that font when it is added, even if the user never opens the list.
    _font->setCurrentIndex(std::max<qsizetype>(0, fonts().indexOf(initial.fontFamily)));
    _size = new QComboBox(content);
    _size->setObjectName(u"textAnnotationSize"_s);
    _size->setAccessibleName(L10n::t(u"Size"_s));
    _size->setToolTip(L10n::t(u"Size"_s));
    for (double size : sizes())
        _size->addItem(QString::number(int(size)), size);
    // A size not in the list falls back to 14: 13 gives -1 here, and the picker then starts at
    // index 5.
    const qsizetype sizeAt = sizes().indexOf(initial.fontSize);
    _size->setCurrentIndex(sizeAt >= 0 ? int(sizeAt) : int(sizes().indexOf(14.0)));
    pickers->addWidget(_font, 3);
    pickers->addWidget(_size, 2);
    column->addLayout(pickers);
    column->addSpacing(Space::md);

    auto* keys = new QHBoxLayout;
    keys->setSpacing(Space::sm);
    _bold = new TextStyleKey(u"B"_s, keyFont(800, false, false), content);
    _bold->setObjectName(u"textAnnotationBold"_s);
    _italic = new TextStyleKey(u"I"_s, keyFont(700, true, false), content);
    _italic->setObjectName(u"textAnnotationItalic"_s);
    _underline = new TextStyleKey(u"U"_s, keyFont(700, false, true), content);
    _underline->setObjectName(u"textAnnotationUnderline"_s);
    _rtl = new TextStyleKey(u"RTL"_s, keyFont(700, false, false), content);
    _rtl->setObjectName(u"textAnnotationRtl"_s);
    // Set before the toggled signals are connected, so these calls don't reach _refresh while the
    // preview is still missing.
    _bold->setChecked(initial.bold);
    _italic->setChecked(initial.italic);
    _underline->setChecked(initial.underline);
    _rtl->setChecked(initial.rtl);
    keys->addWidget(_bold);
    keys->addWidget(_italic);
    keys->addWidget(_underline);
    keys->addSpacing(Space::md);
    keys->addWidget(_rtl);
    keys->addStretch(1);
    column->addLayout(keys);
    column->addSpacing(Space::lg);

    auto* dots = new QHBoxLayout;
    dots->setSpacing(Space::mdPlus);
    // One dot for each palette colour. If initial.color is none of them, no dot is marked, yet
    // _color keeps it until a dot is clicked.
    for (QRgb rgb : kPalette) {
        auto* dot = new ColourDot(QColor::fromRgba(rgb), 30, content);
        dot->setObjectName(u"textAnnotationColour_"_s + dot->color().name().mid(1));
        connect(dot, &ColourDot::clicked, this, [this, dot] {
            _color = dot->color();
            _refresh();
        });
        _dots.append(dot);
        dots->addWidget(dot);
    }
    dots->addStretch(1);
    column->addLayout(dots);
    column->addSpacing(Space::lgPlus);

    auto* caption = new KitText(
        L10n::t(u"Preview"_s), TextStyle::overline, [] { return QColor::fromRgba(0xFF65728A); }, content);
    column->addWidget(caption);
    column->addSpacing(Space::xs);
    _previewBox = new QWidget(content);
    _previewBox->setObjectName(u"textAnnotationPreviewBox"_s);
    _previewBox->setMinimumHeight(44);
    _previewBox->setAutoFillBackground(true);
    _previewBox->setStyleSheet(u"#textAnnotationPreviewBox { background: #F1F5F9; border-radius: 6px; }"_s);
    auto* previewColumn = new QVBoxLayout(_previewBox);
    previewColumn->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
    _preview = new QLabel(_previewBox);
    _preview->setWordWrap(true);
    _preview->setObjectName(u"textAnnotationPreview"_s);
    previewColumn->addWidget(_preview);
    column->addWidget(_previewBox);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = KitButton::text(L10n::t(u"Cancel"_s), this);
    cancel->setObjectName(u"textAnnotationCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* add = KitButton::filled(L10n::t(u"Add"_s), this);
    add->setObjectName(u"textAnnotationAdd"_s);
    // Push buttons in a dialog are auto-default, so Enter in another field could press Add; this
    // takes Add out of that choice.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &TextAnnotationDialog::_submit);
    actions->addWidget(cancel);
    actions->addWidget(add);
    outer->addLayout(actions);

    // Connected only now that the widgets exist, because _refresh reads the inputs and writes to
    // the preview and the dots. The direct call below then brings them in line with the starting
    // values.
    for (QAbstractButton* key :
         {static_cast<QAbstractButton*>(_bold), static_cast<QAbstractButton*>(_italic),
          static_cast<QAbstractButton*>(_underline), static_cast<QAbstractButton*>(_rtl)})
        connect(key, &QAbstractButton::toggled, this, &TextAnnotationDialog::_refresh);
    connect(_text, &QPlainTextEdit::textChanged, this, &TextAnnotationDialog::_refresh);
    connect(_font, &QComboBox::currentIndexChanged, this, &TextAnnotationDialog::_refresh);
    connect(_size, &QComboBox::currentIndexChanged, this, &TextAnnotationDialog::_refresh);
    _refresh();
    _text->setFocus();
}

// A snapshot of the form as it stands, with the text untrimmed; used for the preview and for the
// answer alike. The size comes from the item data, not from parsing the label.
TextAnnotationResult TextAnnotationDialog::current() const
{
    TextAnnotationResult r;
    r.text = _text->toPlainText();
    r.fontFamily = _font->currentText();
    r.fontSize = _size->currentData().toDouble();
    r.bold = _bold->isChecked();
    r.italic = _italic->isChecked();
    r.underline = _underline->isChecked();
    r.color = _color;
    r.rtl = _rtl->isChecked();
    return r;
}

// Only a wholly empty box shows the sample; spaces alone are shown as they are, though _submit
// turns them down.
QString TextAnnotationDialog::previewText() const
{
    const QString text = _text->toPlainText();
    return text.isEmpty() ? L10n::t(u"Sample text"_s) : text;
}

// The chosen size is used as pixels, which Qt takes as a whole number, hence the rounding.
QFont TextAnnotationDialog::previewFont() const
{
    const TextAnnotationResult r = current();
    QFont font(r.fontFamily);
    font.setPixelSize(qRound(r.fontSize));
    font.setWeight(r.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(r.italic);
    font.setUnderline(r.underline);
    return font;
}

// Works everything out anew from current(), so it needn't know which input changed.
void TextAnnotationDialog::_refresh()
{
    const TextAnnotationResult r = current();
    const Qt::LayoutDirection direction = r.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    _text->setLayoutDirection(direction);
    // The widget's direction alone doesn't fix how the paragraphs run, so the document's text
    // option is changed too; starting from the present option keeps its other settings.
    QTextOption option = _text->document()->defaultTextOption();
    option.setTextDirection(direction);
    _text->document()->setDefaultTextOption(option);
    _preview->setFont(previewFont());
    _preview->setLayoutDirection(direction);
    // AlignLeading follows the layout direction: left for left-to-right text, right when RTL is
    // on.
    _preview->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QPalette palette = _preview->palette();
    palette.setColor(QPalette::WindowText, _color);
    _preview->setPalette(palette);
    // A label would otherwise guess the format and could render typed markup as styling.
    _preview->setTextFormat(Qt::PlainText);
    _preview->setText(previewText());
    for (ColourDot* dot : _dots)
        dot->setSelected(dot->color().rgb() == _color.rgb(), QColor::fromRgba(0xFF111827), 3);
}

// Spaces and line breaks at both ends go; those inside stay. If nothing is left, Add does nothing
// and the dialog stays open. Otherwise the answer is stored before accept(), for
// showTextAnnotationDialog to read.
void TextAnnotationDialog::_submit()
{
    TextAnnotationResult r = current();
    r.text = r.text.trimmed();
    if (r.text.isEmpty())
        return;
    _answer = r;
    accept();
}

// Gives the result of Add, or nothing when the user cancels or the dialog is destroyed while open.
QCoro::Task<std::optional<TextAnnotationResult>>
showTextAnnotationDialog(QWidget* context, TextAnnotationResult initial, QString title)
{
    // The window of context becomes the parent and may take the dialog down with it during the
    // wait; the QPointer then reads null, which is tested before the answer is fetched.
    QPointer<TextAnnotationDialog> dialog =
        new TextAnnotationDialog(title, initial, context ? context->window() : nullptr);
    dialog->open();
    const int answer = co_await dialogAnswer(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    const std::optional<TextAnnotationResult> result =
        answer == QDialog::Accepted ? dialog->answer() : std::nullopt;
    dialog->deleteLater();
    co_return result;
}

} // namespace quorvel
