/*
 * Builds a column of question blocks and keeps the answers up to date while the user fills it in.
 * The constructor gives the items and the saved JSON to _answers, and _addItem then picks a
 * builder for each item by its kind. A builder first shows the stored answer in its inputs and
 * connects signals that write later changes back to _answers under the item's id, so there is no
 * separate step that collects answers from the widgets. Builders also append their inputs to
 * _controls, the list setReadOnly walks to lock or unlock the form.
 */
#include "features/resolutions/ui/resolution_vote_form.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Applied as the bottom margin of each block; the outer column has zero spacing, so this alone
// separates the items.
constexpr int kItemGap = Space::lgPlus;

// A multi-line field whose height holds `minLines` to `maxLines` lines.
QPlainTextEdit* multiLineEdit(int minLines, int maxLines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    // Heights follow the widget's font: with a line spacing of 16, limits of 2 and 5 lines give 32
    // and 80 pixels, each plus Size::textBoxChrome.
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * minLines + Size::textBoxChrome);
    edit->setMaximumHeight(line * maxLines + Size::textBoxChrome);
    // Tab moves on to the next input; by default a QPlainTextEdit would insert a tab character and
    // hold keyboard users in the field.
    edit->setTabChangesFocus(true);
    return edit;
}

// A chip that stays selected: one of an exclusive group.
QPushButton* chip(const QString& label, bool selected, QWidget* parent)
{
    // Checkable alone would let a second click clear the chip. Exclusivity comes from the
    // QButtonGroup that the caller adds it to.
    auto* button = new QPushButton(label, parent);
    button->setCheckable(true);
    button->setChecked(selected);
    // Outlined until chosen, filled once chosen: the chosen chip must stand out from the others.
    const KitPalette& palette = KitPalette::current();
    // The :disabled rule stands last, so on a locked chip its text colour wins over the :checked
    // one while the filled background stays. The chosen answer is therefore still visible in a
    // read-only form.
    button->setStyleSheet(u"QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                          " border-radius: 14px; padding: 4px 14px; min-height: 22px; }"
                          "QPushButton:checked { background: %3; color: %4; border-color: %3; }"
                          "QPushButton:disabled { color: %5; }"_s.arg(
                              palette.title.name(), palette.outline.name(), palette.primary.name(),
                              palette.onPrimary.name(), palette.muted.name()));
    return button;
}

} // namespace

ResolutionVoteForm::ResolutionVoteForm(QList<ResolutionFormItem> items, const QString& initialAnswersJson,
                                       bool readOnly, QWidget* parent)
    : QWidget(parent)
    , _answers(std::move(items), initialAnswersJson)
    , _readOnly(readOnly)
    , _column(new QVBoxLayout(this))
{
    setObjectName(u"resolutionVoteForm"_s);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // Reads the items back from _answers because the `items` parameter has already been moved
    // from.
    for (const ResolutionFormItem& item : _answers.items())
        _addItem(item);
    // Must follow the loop: the builders create editable inputs and ignore _readOnly, so an
    // earlier call would find _controls empty.
    setReadOnly(readOnly);
}

// Text inputs become read-only instead of disabled, so long answers can still be scrolled,
// selected and copied. Radios, check boxes and chips have no read-only mode and are disabled. Can
// be called repeatedly in either direction; answers are not touched.
void ResolutionVoteForm::setReadOnly(bool readOnly)
{
    _readOnly = readOnly;
    for (QWidget* control : std::as_const(_controls)) {
        if (auto* line = qobject_cast<QLineEdit*>(control))
            line->setReadOnly(readOnly);
        else if (auto* area = qobject_cast<QPlainTextEdit*>(control))
            area->setReadOnly(readOnly);
        else
            control->setEnabled(!readOnly);
    }
}

// Headings and paragraphs are display only: they get no label, input or comment field. Every other
// kind gets its label, then its input, then the optional comment field. A kind without a case of
// its own in the inner switch falls back to a text field, single-line unless it is multiLine.
void ResolutionVoteForm::_addItem(const ResolutionFormItem& item)
{
    const FormItemKind kind = formItemKind(item);
    auto* block = new QWidget(this);
    block->setObjectName(u"formItem_"_s + item.id);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, kItemGap);
    column->setSpacing(Space::sm);
    switch (kind) {
    case FormItemKind::heading:
        column->addWidget(new KitText(item.sectionTitle.isEmpty() ? item.question : item.sectionTitle,
                                      TextStyle::bodyLargeBold, KitPalette::currentTitle, block));
        break;
    case FormItemKind::paragraph:
        column->addWidget(new KitText(item.paragraphText, TextStyle::label, KitPalette::currentMuted, block));
        break;
    default:
        column->addWidget(_label(item));
        switch (kind) {
        case FormItemKind::radio:
            column->addWidget(_radios(item));
            break;
        case FormItemKind::checkbox:
            column->addWidget(_checkboxes(item));
            break;
        case FormItemKind::rating:
            column->addWidget(_rating(item));
            break;
        case FormItemKind::matrix:
            column->addWidget(_matrix(item));
            break;
        default:
            column->addWidget(_textField(item, kind == FormItemKind::multiLine));
            break;
        }
        if (item.includeComment)
            column->addWidget(_commentField(item));
        break;
    }
    _column->addWidget(block);
}

// The star only marks the question as mandatory; nothing here checks that an answer was given.
QWidget* ResolutionVoteForm::_label(const ResolutionFormItem& item)
{
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(new KitText(item.question, TextStyle::bodySemibold, KitPalette::currentTitle, row), 1);
    if (item.mandatory) {
        KitText* star = new KitText(
            u" *"_s, TextStyle::bodySemibold, [] { return QColor::fromRgba(KitPalette::kRed); }, row);
        star->setObjectName(u"mandatoryMark"_s);
        // Top alignment keeps the star level with the first line when the question is taller than
        // one line.
        line->addWidget(star, 0, Qt::AlignTop);
    }
    return row;
}

// The lambdas capture a copy of the id, so they do not depend on the `item` reference after the
// form is built.
QWidget* ResolutionVoteForm::_textField(const ResolutionFormItem& item, bool multiLine)
{
    const QString id = item.id;
    QWidget* field = nullptr;
    if (multiLine) {
        QPlainTextEdit* edit = multiLineEdit(2, 5, this);
        edit->setPlainText(_answers.text(id));
        // Connected after setPlainText, since textChanged also fires for changes made by code and
        // would write the initial text straight back.
        connect(edit, &QPlainTextEdit::textChanged, this,
                [this, id, edit] { _answers.setText(id, edit->toPlainText()); });
        field = edit;
    } else {
        auto* edit = new QLineEdit(_answers.text(id), this);
        // textEdited fires only for edits by the user, unlike textChanged.
        connect(edit, &QLineEdit::textEdited, this,
                [this, id](const QString& t) { _answers.setText(id, t); });
        field = edit;
    }
    field->setObjectName(u"answer_"_s + id);
    field->setAccessibleName(item.question);
    _controls << field;
    return field;
}

// Stored apart from the main answer through comment and setComment, so both can exist for one item
// id. The field has no label of its own, so the hint doubles as its accessible name.
QWidget* ResolutionVoteForm::_commentField(const ResolutionFormItem& item)
{
    QPlainTextEdit* edit = multiLineEdit(1, 3, this);
    edit->setObjectName(u"comment_"_s + item.id);
    const QString hint = item.commentHint.isEmpty() ? L10n::t(u"Comment"_s) : item.commentHint;
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setPlainText(_answers.comment(item.id));
    const QString id = item.id;
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, id, edit] { _answers.setComment(id, edit->toPlainText()); });
    _controls << edit;
    return edit;
}

QWidget* ResolutionVoteForm::_radios(const ResolutionFormItem& item)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    const std::optional<QString> chosen = _answers.radio(item.id);
    const QString id = item.id;
    for (const QString& choice : item.choices) {
        auto* radio = new QRadioButton(choice, box);
        radio->setObjectName(u"radio_"_s + id);
        // With no stored answer `chosen` is empty and compares unequal to every choice, so no
        // radio starts selected. The same happens when the stored text matches none of the
        // choices.
        radio->setChecked(chosen == choice);
        group->addButton(radio);
        connect(radio, &QRadioButton::clicked, this,
                [this, id, choice] { _answers.chooseRadio(id, choice); });
        column->addWidget(radio);
        _controls << radio;
    }
    return box;
}

// No button group here, so several choices can be ticked at once; each box reports its own choice
// and new state.
QWidget* ResolutionVoteForm::_checkboxes(const ResolutionFormItem& item)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QStringList ticked = _answers.ticked(item.id);
    const QString id = item.id;
    for (const QString& choice : item.choices) {
        auto* check = new QCheckBox(choice, box);
        check->setObjectName(u"check_"_s + id);
        // Set before connecting, because toggled also fires when code changes the state.
        check->setChecked(ticked.contains(choice));
        connect(check, &QCheckBox::toggled, this,
                [this, id, choice](bool on) { _answers.setTicked(id, choice, on); });
        column->addWidget(check);
        _controls << check;
    }
    return box;
}

// Ratings are held as the strings "1" to "5". With a stored "4" and item id "q1", the chip named
// rating_q1_4 starts checked, and clicking 2 makes the group release it and stores "2".
QWidget* ResolutionVoteForm::_rating(const ResolutionFormItem& item)
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(box);
    const std::optional<QString> chosen = _answers.rating(item.id);
    const QString id = item.id;
    for (int n = 1; n <= 5; ++n) {
        const QString digit = QString::number(n);
        QPushButton* button = chip(digit, chosen == digit, box);
        button->setObjectName(u"rating_"_s + id + u'_' + digit);
        group->addButton(button);
        connect(button, &QPushButton::clicked, this, [this, id, digit] { _answers.setRating(id, digit); });
        row->addWidget(button);
        _controls << button;
    }
    row->addStretch(1);
    return box;
}

// Answers are addressed by item id plus row text, so the row texts within one item need to differ.
QWidget* ResolutionVoteForm::_matrix(const ResolutionFormItem& item)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QString id = item.id;
    for (const QString& rowText : item.rows) {
        column->addWidget(new KitText(rowText, TextStyle::labelMedium, KitPalette::currentTitle, box));
        auto* chips = new QWidget(box);
        auto* line = new QHBoxLayout(chips);
        line->setContentsMargins(0, 0, 0, 0);
        // One group per row: a choice in one row leaves the other rows alone, while a single group
        // for the whole matrix would allow just one chip in total.
        auto* group = new QButtonGroup(chips);
        const std::optional<QString> chosen = _answers.matrixColumn(id, rowText);
        for (const QString& col : item.columns) {
            QPushButton* button = chip(col, chosen == col, chips);
            group->addButton(button);
            connect(button, &QPushButton::clicked, this,
                    [this, id, rowText, col] { _answers.setMatrixColumn(id, rowText, col); });
            line->addWidget(button);
            _controls << button;
        }
        line->addStretch(1);
        column->addWidget(chips);
    }
    return box;
}

} // namespace quorvel
