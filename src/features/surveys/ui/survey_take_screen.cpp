/*
 * Shows one survey as a scrolling form above a submit bar and sends the answers as one document.
 * The watched details arrive in _show, which stores them, fills the answers and hands _build to
 * the async body; _build then makes the header, the question cards and the bar from _details. What
 * the controls show comes from _answers: a click writes there and calls redraw, which runs the
 * closures in _syncs and recomputes the progress. Text fields write to _answers without a redraw.
 * submit validates and starts _send, a coroutine that can outlive the page and so checks for it
 * after its wait.
 */
#include "features/surveys/ui/survey_take_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/busy_button_face.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/text_style.h"
#include "features/surveys/surveys_providers.h"
#include "features/surveys/ui/survey_bar.h"
#include "features/surveys/ui/survey_results_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kSubmitHeight = 48;
constexpr int kProgressHeight = 8;
// Bounds in text lines for the comment box; _control turns them into pixels with the field's own
// font.
constexpr int kCommentMinLines = 2;
constexpr int kCommentMaxLines = 5;

// Returns a bare widget and hands its new column back through the out parameter, so the caller can
// fill the one and place the other. The widget has no parent until the caller puts it somewhere.
// The margins are zeroed because a layout otherwise starts with the style's own, which would
// indent nested columns.
QWidget* columnWidget(QVBoxLayout** layout, int spacing = 8)
{
    auto* w = new QWidget;
    *layout = new QVBoxLayout(w);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return w;
}

// A box tinted with the accent colour, for the survey's description.
QWidget* tintedBox(QWidget* content)
{
    auto* box = new QWidget;
    // The style sheet selects by this name. A rule without a selector would also apply to the
    // widgets inside the box.
    box->setObjectName(u"surveyDescription"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    // HexArgb writes the alpha channel too; plain name() would drop it and turn a translucent tint
    // solid.
    box->setStyleSheet(u"#surveyDescription { background: %1; border-radius: 10px; }"_s.arg(
        KitPalette::tint(KitPalette::current().primary, 0.08).name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    layout->addWidget(content);
    return box;
}

// The colours are read from the current palette at the call and written into the text. %3 appears
// twice, so a checked chip's border and fill share the primary colour.
QString chipStyle()
{
    const KitPalette& p = KitPalette::current();
    return u"QPushButton { border: 1px solid %1; border-radius: 14px; padding: 4px 14px; color: %2;"
           " background: transparent; }"
           " QPushButton:checked { background: %3; border-color: %3; color: %4; font-weight: bold; }"_s.arg(
               p.outline.name(), p.title.name(), p.primary.name(), p.onPrimary.name());
}

// Sets a text field to the store's text, cursor at the end, unless it already shows it.
void showText(QPlainTextEdit* field, const QString& text)
{
    // Matters while someone types: a redraw also reaches the field being edited, and setting the
    // same text again would throw the cursor to the end and clear the undo history.
    if (field->toPlainText() == text)
        return;
    // setPlainText emits textChanged, which _control connects to the store. Blocked, the store's
    // own text is not written back as if it had been typed.
    const QSignalBlocker quiet(field);
    field->setPlainText(text);
    field->moveCursor(QTextCursor::End);
}

// The single-line twin, used for the comment under a choice question. end(false) moves the cursor
// without selecting anything.
void showText(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    const QSignalBlocker quiet(field);
    field->setText(text);
    field->end(false);
}

} // namespace

// Builds the fixed frame of the page; the survey itself comes later through _show.
SurveyTakeScreen::SurveyTakeScreen(ProviderScope& scope, QString surveyId, QString title, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _surveyId(std::move(surveyId))
    , _title(std::move(title))
{
    setObjectName(u"surveyTakeScreen"_s);
    _resultsAction = new KitIconButton;
    _resultsAction->setObjectName(u"surveyViewResults"_s);
    _resultsAction->setIcon(AppIcon::icon(AppIcon::ballot, [] { return KitPalette::current().title; }));
    _resultsAction->setToolTip(L10n::t(u"View results"_s));
    // Stays hidden until the details show that the member is an organiser.
    _resultsAction->hide();
    connect(_resultsAction, &QToolButton::clicked, this, &SurveyTakeScreen::_openResults);
    _body = new AsyncValueWidget;
    _body->setObjectName(u"surveyTakeBody"_s);
    _body->setOnRetry([this] { _scope.invalidate(surveyDetailsProvider(_surveyId)); });
    // Reads _title because the title parameter was moved from in the initialiser list.
    _page = new PageScaffold(_title, new ContentWidthLimiter(_body, ContentWidthLimiter::kPageMaxWidth),
                             {_resultsAction}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_page);
    // Comes last: _show uses _resultsAction and _body, so both must exist before a value can
    // arrive.
    scope.watch(this, surveyDetailsProvider(_surveyId), &SurveyTakeScreen::_show);
}

// Takes each state of the watched provider, not just the loaded one, and passes it on to the body.
void SurveyTakeScreen::_show(const AsyncValue<SurveyDetails>& value)
{
    // A state without a value leaves _details and _answers as they were, so a failed reload does
    // not wipe the form's data.
    if (value.hasValue()) {
        _details = value.value();
        // Only fills an empty form: what the member changed stays.
        _answers.hydrate(_details.items, _details.answersJson);
    }
    // Asks the new state and not _details, so details kept from earlier cannot hold the button
    // visible.
    _resultsAction->setVisible(value.hasValue() && value.value().isOrganizer);
    // _build ignores the details it is given and reads _details, so the copy above has to be made
    // before setValue runs the builder.
    _body->setValue(value, [this](const SurveyDetails& d) { return _build(d); });
}

// Makes the whole page anew from _details. The controls are created without their answers; the
// redraw at the end puts them in.
QWidget* SurveyTakeScreen::_build(const SurveyDetails&)
{
    // The closures hold raw pointers to the controls of the previous build. They are dropped first
    // so that a redraw cannot reach a control that is gone.
    _syncs.clear();
    QVBoxLayout* outer = nullptr;
    QWidget* page = columnWidget(&outer, 0);
    auto* scroll = new KitScrollArea;
    QVBoxLayout* list = nullptr;
    QWidget* content = columnWidget(&list, 0);
    list->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    scroll->setContent(content);
    // The stretch gives the scroll area all spare height, which keeps the submit bar at the bottom
    // edge and out of the scrolling part.
    outer->addWidget(scroll, 1);

    list->addWidget(_headerCard());
    // One answerable question is enough to list all items, headings and paragraphs included.
    // Without one, the notice takes the place of the whole list.
    bool answerable = false;
    for (const SurveyQuestion& q : std::as_const(_details.items))
        answerable = answerable || SurveyAnswers::isAnswerable(q.type);
    if (answerable) {
        for (const SurveyQuestion& q : std::as_const(_details.items)) {
            // _question returns null for a type it cannot show, and that item is skipped.
            if (QWidget* item = _question(q))
                list->addWidget(item);
        }
    } else {
        auto* none = new AppInfoRow(AppIcon::help, L10n::t(u"This survey has no questions yet."_s));
        none->setObjectName(u"surveyNoQuestions"_s);
        list->addSpacing(Space::xxxl);
        list->addWidget(none, 0, Qt::AlignHCenter);
    }
    list->addStretch(1);
    outer->addWidget(_submitBar());
    // Has to follow the calls above: it needs the closures the controls added to _syncs and the
    // progress widgets from _headerCard.
    redraw();
    return page;
}

// Builds the top card and, as a side effect, sets the progress pointers that redraw uses.
QWidget* SurveyTakeScreen::_headerCard()
{
    QVBoxLayout* lines = nullptr;
    QWidget* content = columnWidget(&lines);
    lines->addWidget(
        new AppCardTitle(_details.title.isEmpty() ? _title : _details.title, AppCardTitle::kDetailPageLines));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(Space::sm);
    // Two flags decide the pills. Submitted and still open gives "Submitted"; submitted and closed
    // gives "Submitted" and "Read-only"; open without an answer gives "Not submitted"; closed
    // without an answer gives "Read-only" alone.
    if (_details.alreadySubmitted)
        pills->addWidget(new AppPill(L10n::t(u"Submitted"_s), QColor::fromRgba(KitPalette::kGreen)));
    else if (_details.canSubmit)
        pills->addWidget(new AppPill(L10n::t(u"Not submitted"_s), QColor::fromRgba(KitPalette::kAmber)));
    if (!_details.canSubmit)
        pills->addWidget(new AppPill(L10n::t(u"Read-only"_s), KitPalette::current().muted));
    pills->addStretch(1);
    lines->addLayout(pills);
    if (!_details.dueDateLabel.isEmpty())
        lines->addWidget(new AppInfoRow(AppIcon::calendar, L10n::f(u"Due {0}"_s, {_details.dueDateLabel})));
    // Uses the same test as redraw, so this number and the total in the progress text agree. Of
    // five items with one turned down by isAnswerable, both say 4.
    qsizetype total = 0;
    for (const SurveyQuestion& q : std::as_const(_details.items))
        total += SurveyAnswers::isAnswerable(q.type) ? 1 : 0;
    auto* count = new AppInfoRow(AppIcon::checklist, L10n::f(u"{0} question(s)"_s, {total}));
    count->setObjectName(u"surveyQuestionCount"_s);
    lines->addWidget(count);
    // Cleared on each build, because a survey without answerable questions creates neither widget
    // and redraw skips null ones.
    _progress = nullptr;
    _progressText = nullptr;
    if (total > 0) {
        _progress = new SurveyBar(0, kProgressHeight);
        _progress->setObjectName(u"surveyProgress"_s);
        lines->addWidget(_progress);
        _progressText = new KitText(QString(), TextStyle::caption, KitPalette::currentMuted);
        _progressText->setObjectName(u"surveyProgressText"_s);
        lines->addWidget(_progressText);
    }
    // Trimmed first, so a description of nothing but spaces gets no box.
    const QString description = _details.description.trimmed();
    if (!description.isEmpty())
        lines->addWidget(tintedBox(new KitText(description, TextStyle::body, KitPalette::currentTitle)));
    return new AppListCard(content);
}

// Turns one item into a heading, a text block or a card with a control. Returns null for a type
// that is none of these, so the caller must check.
QWidget* SurveyTakeScreen::_question(const SurveyQuestion& q)
{
    if (q.type == u"section-title"_s) {
        auto* heading = new QWidget;
        auto* row = new QHBoxLayout(heading);
        row->setContentsMargins(0, Space::lg, 0, Space::md);
        row->setSpacing(Space::md);
        auto* accent = new QWidget;
        accent->setFixedSize(Size::accentBarWidth, Size::accentBarHeight);
        accent->setAttribute(Qt::WA_StyledBackground);
        accent->setStyleSheet(
            u"background: %1; border-radius: 2px;"_s.arg(KitPalette::current().primary.name()));
        row->addWidget(accent);
        // A heading without a section title of its own falls back to the question text.
        auto* text = new KitText(q.sectionTitle.isEmpty() ? q.question : q.sectionTitle,
                                 TextStyle::subtitleBold, KitPalette::currentTitle);
        text->setHeading(true);
        row->addWidget(text, 1);
        return heading;
    }
    if (q.type == u"paragraph"_s) {
        auto* text = new KitText(q.paragraphText, TextStyle::body, KitPalette::currentMuted);
        text->setContentsMargins(0, 0, 0, Space::lg);
        return text;
    }
    // Past this test an item is known to take an answer, so _control needs no case for unknown
    // types.
    if (!SurveyAnswers::isAnswerable(q.type))
        return nullptr;
    QVBoxLayout* lines = nullptr;
    QWidget* content = columnWidget(&lines, 10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(Space::xs);
    titleRow->addWidget(new KitText(q.question, TextStyle::bodyLargeBold, KitPalette::currentTitle), 1);
    if (q.mandatory) {
        auto* star =
            new KitText(u"*"_s, TextStyle::bodyLargeBold, [] { return QColor::fromRgba(KitPalette::kRed); });
        // Gives assistive tools a word to read in place of a bare asterisk.
        star->setAccessibleName(L10n::t(u"Required"_s));
        titleRow->addWidget(star, 0, Qt::AlignTop);
    }
    lines->addLayout(titleRow);
    lines->addWidget(_control(q));
    auto* card = new AppListCard(content);
    card->setObjectName(u"surveyQuestion_"_s + q.id);
    return card;
}

// Picks the control by type. Whatever is neither a comment box nor multiple choice is built as a
// matrix, so a new answerable type needs its own branch before the last line.
QWidget* SurveyTakeScreen::_control(const SurveyQuestion& q)
{
    // Copied because the closures below outlive this call and must not refer to q.
    const QString id = q.id;
    if (q.type == u"comment-box"_s) {
        auto* field = new QPlainTextEdit;
        field->setObjectName(u"surveyComment_"_s + id);
        field->setPlaceholderText(q.commentHint.isEmpty() ? L10n::t(u"Your answer"_s) : q.commentHint);
        field->setAccessibleName(q.question);
        // Tab moves on to the next control instead of typing a tab character, so the form can be
        // walked through by keyboard.
        field->setTabChangesFocus(true);
        // The box grows between two heights made of whole lines plus the frame. With a line
        // spacing of 16, a frame width of 1 and a document margin of 4, frame is 2 * (1 + 4) + 4 =
        // 14, giving a minimum of 46 and a maximum of 94 pixels.
        const int line = field->fontMetrics().lineSpacing();
        const int frame = 2 * (field->frameWidth() + int(field->document()->documentMargin())) + 4;
        field->setMinimumHeight(kCommentMinLines * line + frame);
        field->setMaximumHeight(kCommentMaxLines * line + frame);
        // Typing goes to the store at once; the header's count follows at the next redraw.
        connect(field, &QPlainTextEdit::textChanged, this,
                [this, field, id] { _answers.setComment(id, field->toPlainText()); });
        _syncs.append([this, field, id] { showText(field, _answers.comment(id)); });
        return field;
    }
    if (q.type == u"multiple-choice"_s)
        return _choices(q);
    return _matrix(q);
}

// Makes check boxes or radio buttons, depending on allowMultiple. Answers are kept by the choice's
// text and not by its position, so the choices of one question need distinct texts: equal ones
// would be shown as chosen together.
QWidget* SurveyTakeScreen::_choices(const SurveyQuestion& q)
{
    const QString id = q.id;
    QVBoxLayout* rows = nullptr;
    QWidget* box = columnWidget(&rows, 4);
    for (qsizetype i = 0; i < q.choices.size(); ++i) {
        const QString choice = q.choices.at(i);
        QAbstractButton* button = nullptr;
        if (q.allowMultiple) {
            button = new QCheckBox(choice);
            // The box has already toggled itself when clicked fires, so ticked is its new state.
            connect(button, &QAbstractButton::clicked, this, [this, id, choice](bool ticked) {
                _answers.setTicked(id, choice, ticked);
                redraw();
            });
            _syncs.append(
                [this, button, id, choice] { button->setChecked(_answers.ticked(id).contains(choice)); });
        } else {
            // In Qt's own exclusive mode the checked button ignores setChecked(false), so a redraw
            // could not clear a row by itself.
            button = new QRadioButton(choice);
            // The store decides which row is chosen; the buttons only show it.
            button->setAutoExclusive(false);
            // Choosing the chosen row again keeps it: there is no way back to no choice.
            connect(button, &QAbstractButton::clicked, this, [this, id, choice] {
                _answers.choose(id, choice);
                // A click on the chosen row unchecks its button, as nothing exclusive holds it.
                // The redraw sets the mark again from the store and clears the other rows.
                redraw();
            });
            _syncs.append([this, button, id, choice] { button->setChecked(_answers.single(id) == choice); });
        }
        // The position counts from 0: the second choice of question q7 is named surveyChoice_q7_1.
        button->setObjectName(u"surveyChoice_%1_%2"_s.arg(id).arg(i));
        // As wide as its mark and text: that is where a tap counts.
        rows->addWidget(button, 0, Qt::AlignLeading);
    }
    if (q.includeComment) {
        auto* field = new QLineEdit;
        field->setObjectName(u"surveyChoiceComment_"_s + id);
        field->setPlaceholderText(q.commentHint.isEmpty() ? L10n::t(u"Comment"_s) : q.commentHint);
        field->setAccessibleName(field->placeholderText());
        field->setMinimumHeight(Size::controlSmall);
        // textEdited fires for typing but not for setText, so text coming from the store does not
        // go back into it.
        connect(field, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { _answers.setChoiceComment(id, text); });
        _syncs.append([this, field, id] { showText(field, _answers.choiceComment(id)); });
        rows->addSpacing(Space::xs);
        rows->addWidget(field);
    }
    return box;
}

// Makes a label and a line of chips for each row. The chips are not grouped; a row has one choice
// because the store gives back one column per row label. With the columns "Good" and "Poor", a
// click on "Poor" in the row "Venue" stores that text, and the redraw checks "Poor" and unchecks
// "Good".
QWidget* SurveyTakeScreen::_matrix(const SurveyQuestion& q)
{
    const QString id = q.id;
    QVBoxLayout* rows = nullptr;
    QWidget* box = columnWidget(&rows, 6);
    for (qsizetype r = 0; r < q.rows.size(); ++r) {
        const QString rowLabel = q.rows.at(r);
        rows->addWidget(new KitText(rowLabel, TextStyle::bodySemibold, KitPalette::currentTitle));
        auto* chips = new QHBoxLayout;
        chips->setSpacing(Space::sm);
        for (qsizetype c = 0; c < q.columns.size(); ++c) {
            const QString column = q.columns.at(c);
            auto* chip = new QPushButton(column);
            chip->setObjectName(u"surveyCell_%1_%2_%3"_s.arg(id).arg(r).arg(c));
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            // The chip shows just its column, so the row is added here, as in "Venue: Good", to
            // tell equal chips of different rows apart.
            chip->setAccessibleName(rowLabel + u": "_s + column);
            chip->setStyleSheet(chipStyle());
            connect(chip, &QPushButton::clicked, this, [this, id, rowLabel, column] {
                _answers.setMatrixCell(id, rowLabel, column);
                redraw();
            });
            _syncs.append([this, chip, id, rowLabel, column] {
                chip->setChecked(_answers.matrixCell(id, rowLabel) == column);
            });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        rows->addLayout(chips);
    }
    return box;
}

QWidget* SurveyTakeScreen::_submitBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(u"surveySubmitBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        u"#surveySubmitBar { border-top: 1px solid %1; }"_s.arg(KitPalette::current().outline.name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    // Cleared first, so a read-only build leaves no button behind. _submitFace is a plain pointer
    // and does not turn null by itself, which is why _send tests _submit before it uses either.
    _submit = nullptr;
    _submitFace = nullptr;
    if (_details.canSubmit) {
        const QString label =
            _details.alreadySubmitted ? L10n::t(u"Update response"_s) : L10n::t(u"Submit response"_s);
        _submit = KitButton::filled(QString(), bar);
        _submit->setObjectName(u"surveySubmit"_s);
        _submit->setFixedHeight(kSubmitHeight);
        _submitFace = new BusyButtonFace(_submit, label, AppIcon::send);
        connect(_submit, &QPushButton::clicked, this, &SurveyTakeScreen::submit);
        row->addWidget(_submit, 1);
    } else {
        row->addStretch(1);
        row->addWidget(new AppIconView(AppIcon::lock, IconSize::medium, KitPalette::currentMuted));
        auto* text =
            new KitText(L10n::t(u"This survey is read-only."_s), TextStyle::body, KitPalette::currentMuted);
        text->setObjectName(u"surveyReadOnly"_s);
        row->addWidget(text);
        row->addStretch(1);
    }
    return bar;
}

// Updates the existing controls without rebuilding them, so focus and scroll position stay.
// Nothing flows back into the store: the buttons are connected to clicked, which setChecked does
// not emit, and showText blocks the field's signals.
void SurveyTakeScreen::redraw()
{
    for (const auto& sync : std::as_const(_syncs))
        sync();
    qsizetype total = 0;
    qsizetype answered = 0;
    for (const SurveyQuestion& q : std::as_const(_details.items)) {
        if (!SurveyAnswers::isAnswerable(q.type))
            continue;
        ++total;
        answered += _answers.isAnswered(q) ? 1 : 0;
    }
    // The test on total prevents a division by zero. With 3 of 4 questions answered the fill is
    // 0.75 and the text reads "3 of 4 answered".
    if (_progress && total > 0)
        _progress->setFill(double(answered) / double(total));
    if (_progressText)
        _progressText->setText(L10n::f(u"{0} of {1} answered"_s, {answered, total}));
}

// The flag turns a second call away while a send is running. A disabled button alone would not do,
// since other code can call this directly.
void SurveyTakeScreen::submit()
{
    if (_submitting)
        return;
    // validate returns a message when something is missing and nothing when the answers can go
    // out. With a message, nothing is sent.
    if (const std::optional<QString> missing = _answers.validate(_details.items)) {
        rootScaffoldMessengerKey.showMessage(*missing);
        return;
    }
    // Starts the coroutine without waiting for it, so the interface keeps running.
    spawn(_send());
}

QCoro::Task<> SurveyTakeScreen::_send()
{
    // The page can be deleted during the wait. The pointer then turns null, and no member may be
    // touched after the wait before it has been tested.
    QPointer<SurveyTakeScreen> self(this);
    _submitting = true;
    if (_submit) {
        _submit->setEnabled(false);
        _submitFace->setBusy(true);
    }
    // A shared pointer in the coroutine's own frame keeps the repository alive through the wait,
    // even if the page goes.
    const std::shared_ptr<SurveysRepository> repository = _scope.read(surveysRepositoryProvider);
    // Built before the wait, so edits made while the send runs are not part of it.
    const QString document = QString::fromUtf8(_answers.build(_details.items));
    // Kept in the frame for use after the wait, when _scope may have gone with the page.
    const ProviderScope::Weak scope = _scope.weak();
    bool sent = false;
    try {
        co_await repository->submit(_surveyId, document);
        sent = true;
    } catch (...) {
        // An exception from the send ends here as a message. sent stays false, so the page stays
        // open with its answers for another try. current_exception has to be called inside the
        // handler.
        rootScaffoldMessengerKey.showMessage(
            L10n::f(u"Submit failed: {0}"_s, {userErrorMessage(std::current_exception())}));
    }
    if (sent) {
        // These steps run even when the page has been closed: the answer went through, so the
        // survey list is out of date and the member still gets the message.
        scope.invalidate(surveysProvider);
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Response submitted."_s));
        if (self)
            PageNavigator::maybePop(self);
    }
    // Tested again because the page may have gone during the wait or through the pop.
    if (!self)
        co_return;
    _submitting = false;
    // A rebuild during the wait may have replaced or removed the button, so the current one is
    // tested and reset.
    if (_submit) {
        _submit->setEnabled(true);
        _submitFace->setBusy(false);
    }
}

// Does nothing when the page is not inside a navigator.
void SurveyTakeScreen::_openResults()
{
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(new SurveyResultsScreen(_scope, _surveyId, _title));
}

} // namespace quorvel
