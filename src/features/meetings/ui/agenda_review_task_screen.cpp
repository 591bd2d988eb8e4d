/*
 * Lets a reviewer read one agenda task, decide on it and comment on it. reload() fetches history
 * and comments, and _render() rebuilds the body from them and from the task given at construction.
 * The comment composer is built once and moved between bodies, so its text and switch outlive each
 * rebuild. decide() and _send() share one pattern: block the buttons with _setBusy(), await the
 * repository, check that the page still exists, then reload and unblock. Both postComment() and
 * replyTo() send through _send(), which takes its text from the composer.
 */
#include "features/meetings/ui/agenda_review_task_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_insets.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/toggle_switch.h"
#include "features/meetings/agenda_review_rules.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/pack_variant.h"
#include "features/meetings/ui/agenda_review_colors.h"
#include "features/meetings/ui/pack_variant_screen.h"
#include "features/reviewpack/review_pack_params.h"
#include "router/screen_registry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

constexpr int kReplyIndent = Space::xxxl;
constexpr int kComposerMaxLines = 4;
// The field's padding (8) and its focused border (2) above and below the text.
constexpr int kComposerChrome = 2 * (8 + 2);
constexpr double kOwnTint = 0.06;

// Blue leaves the switch and shares the last return, which also gives a value outside the enum a
// colour. Without a default, a compiler can warn when a new tone has no case.
QColor toneOf(agenda_review::DotTone tone)
{
    switch (tone) {
    case agenda_review::DotTone::green:
        return AgendaReviewScreenColors::kApproved;
    case agenda_review::DotTone::red:
        return AgendaReviewScreenColors::kRejected;
    case agenda_review::DotTone::amber:
        return AgendaReviewScreenColors::kChangesRequested;
    case agenda_review::DotTone::blue:
        break;
    }
    return AgendaReviewScreenColors::kInReview;
}

// The small dot before a timeline entry.
class TimelineDot : public QWidget {
public:
    TimelineDot(QColor color, QWidget* parent) : QWidget(parent), _color(color)
    {
        // The size leaves the same margin on opposite sides of the dot, matching the offset used
        // in paintEvent(); changing one of the two alone would clip the dot or put it off centre.
        setFixedSize(Size::dotSmall + 2 * Space::hairline, Size::dotSmall + 2 * Space::xs);
    }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(Space::hairline, Space::xs, Size::dotSmall, Size::dotSmall));
    }

private:
    QColor _color;
};

QWidget* sectionTitle(const QString& text, QWidget* parent)
{
    KitText* title = bold(text, parent, FontSize::subtitle);
    title->setHeading(true);
    return title;
}

// A dialog of one field of two to five lines; gives the answer and leaves the field's text in `text`
// whatever the answer.
QCoro::Task<bool> askForText(QWidget* context, QString title, QString hint, QString okLabel,
                             QString objectName, QString* text)
{
    PromptField field;
    field.key = u"value"_s;
    field.hint = hint;
    field.keyboardType = PromptKeyboard::multiline;
    field.minLines = 2;
    field.maxLines = 5;
    QList<PromptField> fields{field};
    // Watched by a QPointer because its parent is the window: if that is destroyed during the
    // wait, the dialog goes too.
    QPointer<FieldsDialog> dialog =
        new FieldsDialog(title, std::move(fields), okLabel, context ? context->window() : nullptr);
    dialog->setObjectName(objectName);
    // open() makes the dialog modal to its window and returns at once; the answer is awaited
    // below, and the page under the dialog cannot be used meanwhile.
    dialog->open();
    const int outcome = co_await dialogAnswer(dialog.data());
    // A dialog destroyed during the wait counts as cancelled and leaves the caller's string
    // untouched. The pointer must still be valid after the wait; the callers point it at a local
    // of a coroutine that awaits this one.
    if (!dialog)
        co_return false;
    *text = dialog->text(0);
    dialog->deleteLater();
    co_return outcome == QDialog::Accepted;
}

} // namespace

AgendaReviewTaskScreen::AgendaReviewTaskScreen(ProviderScope& scope, ReviewTask task, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _task(std::move(task))
{
    ReloadKey::install(this, [this] { spawn(reload()); });
    setObjectName(u"agendaReviewTaskScreen"_s);
    auto* content = new QWidget;
    _bodyLayout = new QVBoxLayout(content);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton* refresh = refreshButton(nullptr);
    connect(refresh, &QPushButton::clicked, this, [this] { spawn(reload()); });
    _page = new PageScaffold(L10n::t(u"Agenda Review"_s), content, {refresh});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);

    // Has to come before the first _render(), which uses the composer holder, and through
    // _setBusy() the Post button, without a null check.
    _composerHolder = _composerBlock(this);
    _composerHolder->hide();
    _render();
    spawn(reload());
}

QString AgendaReviewTaskScreen::commentText() const
{
    // The text as typed; _send() trims its own copy.
    return _composer->toPlainText();
}

// The two requests run one after the other, each with its own catch, so a failed history does not
// keep the comments from being shown. A failed request goes to reportSilently() and leaves its
// list empty, and its section then shows the empty text.
QCoro::Task<> AgendaReviewTaskScreen::reload()
{
    const QPointer<AgendaReviewTaskScreen> self(this);
    _loading = true;
    _render();
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    // Copied out of the task now: between the first wait and the check of self only locals are
    // touched, as the page may be closed meanwhile.
    const QString meetingId = _task.meetingId;
    QList<ReviewHistoryEntry> history;
    try {
        history = co_await repository->fetchReviewHistory(meetingId);
    } catch (...) {
        reportSilently(std::current_exception());
    }
    QList<ReviewComment> comments;
    try {
        comments = co_await repository->fetchReviewComments(meetingId);
    } catch (...) {
        reportSilently(std::current_exception());
    }
    if (!self)
        co_return;
    _history = history;
    _comments = comments;
    _loading = false;
    _render();
}

void AgendaReviewTaskScreen::_render()
{
    // The buttons belong to the body about to be replaced; pointers left here would dangle when
    // _setBusy() next walks the list.
    _decisionButtons.clear();
    QWidget* next = nullptr;
    if (_loading) {
        _composerHolder->hide();
        // Takes the composer out of the old body before that body is deleted; as its child it
        // would be destroyed along with it, and the members pointing into it would dangle.
        _composerHolder->setParent(this);
        next = new QWidget;
        next->setObjectName(u"taskLoading"_s);
        auto* centre = new QVBoxLayout(next);
        centre->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    } else {
        auto* page =
            new CenteredColumn(ContentWidth::reading, QMargins(Space::xl, Space::lg, Space::xl, Space::xxxl));
        QVBoxLayout* column = page->column();
        column->setSpacing(Space::lgPlus);
        column->addWidget(_header(page));
        column->addWidget(_packButtons(page));
        // The row appears only with an id to decide on, as decide() sends this id with the
        // decision.
        if (!_task.myActionableDecisionId.isEmpty())
            column->addWidget(_decisionRow(page));
        column->addWidget(sectionTitle(L10n::t(u"Timeline"_s), page));
        column->addWidget(_timeline(page));
        column->addWidget(sectionTitle(L10n::t(u"Comments"_s), page));
        column->addWidget(_commentsSection(page));
        // Moves the one composer into the new body, the layout giving it its new parent. The
        // show() that follows is needed because the loading state hid it.
        column->addWidget(_composerHolder);
        _composerHolder->show();
        column->addStretch(1);
        auto* scroll = new KitScrollArea;
        scroll->setObjectName(u"taskList"_s);
        scroll->setContent(page);
        next = scroll;
    }
    if (_body) {
        // Hidden at once and deleted later: a click on one of its buttons may have led here and
        // still be in progress, and until deletion the hidden body takes no room in the layout.
        _body->hide();
        _body->deleteLater();
    }
    _body = next;
    _bodyLayout->addWidget(next);
    // New decision buttons start enabled, so the present busy state is applied again; during the
    // reload after a decision it keeps them blocked.
    _setBusy(_busy);
}

QWidget* AgendaReviewTaskScreen::_header(QWidget* parent)
{
    QWidget* box = card(u"taskHeader"_s, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Space::xl, Space::lgPlus, Space::xl, Space::lgPlus);
    column->setSpacing(Space::mdPlus);
    auto* head = new QHBoxLayout;
    head->setSpacing(Space::md);
    KitText* title = bold(_task.meetingTitle, box, FontSize::titleSmall);
    title->setMaxLines(2);
    head->addWidget(title, 1);
    auto* status = new AppPill(AgendaReviewScreenColors::statusLabel(_task.status),
                               AgendaReviewScreenColors::statusColor(_task.status), {}, box);
    status->setObjectName(u"statusPill"_s);
    head->addWidget(status, 0, Qt::AlignTop);
    column->addLayout(head);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(Space::sm);
    auto* reviewing = new AppPill(L10n::f(u"Reviewing v{0}"_s, {_task.packVersion}),
                                  AgendaReviewScreenColors::kInReview, {}, box);
    reviewing->setObjectName(u"reviewingPill"_s);
    pills->addWidget(reviewing);
    if (!_task.chainName.isEmpty()) {
        auto* chain = new AppPill(_task.chainName, KitPalette::current().muted, {}, box);
        chain->setObjectName(u"chainPill"_s);
        pills->addWidget(chain);
    }
    if (!_task.meetingCode.isEmpty()) {
        auto* code = new AppPill(_task.meetingCode, KitPalette::current().muted, {}, box);
        code->setObjectName(u"codePill"_s);
        pills->addWidget(code);
    }
    pills->addStretch(1);
    column->addLayout(pills);

    if (!_task.submittedByName.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::sm);
        row->addWidget(new AppIconView(
            AppIcon::person, IconSize::small, [] { return KitPalette::current().muted; }, box));
        KitText* by = muted(L10n::f(u"Submitted by {0}"_s, {_task.submittedByName}), box);
        by->setObjectName(u"submittedBy"_s);
        row->addWidget(by, 1);
        column->addLayout(row);
    }
    return box;
}

// These two buttons are not in _decisionButtons, so they stay usable while a decision or comment
// is being sent.
QWidget* AgendaReviewTaskScreen::_packButtons(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::mdPlus);
    QPushButton* review = KitButton::filled(L10n::t(u"Review & annotate"_s), holder, AppIcon::highlight);
    review->setObjectName(u"reviewPackButton"_s);
    connect(review, &QPushButton::clicked, this, &AgendaReviewTaskScreen::openReviewPack);
    QPushButton* original = KitButton::outlined(L10n::t(u"Original"_s), holder);
    original->setObjectName(u"originalButton"_s);
    setGlyph(original, AppIcon::description, [] { return KitPalette::current().primary; });
    connect(original, &QPushButton::clicked, this, &AgendaReviewTaskScreen::openOriginal);
    row->addWidget(review, 1);
    row->addWidget(original, 1);
    return holder;
}

QWidget* AgendaReviewTaskScreen::_decisionRow(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(u"decisionRow"_s);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    QPushButton* approve =
        tonedFilled(L10n::t(u"Approve"_s), AgendaReviewScreenColors::kApproved, holder, AppIcon::check);
    approve->setObjectName(u"approveButton"_s);
    QPushButton* changes = KitButton::outlined(L10n::t(u"Changes"_s), holder);
    changes->setObjectName(u"changesButton"_s);
    QPushButton* reject =
        tonedOutlined(L10n::t(u"Reject"_s), AgendaReviewScreenColors::kRejected, holder, FontSize::body);
    reject->setObjectName(u"rejectButton"_s);
    // The words are sent to the repository and match those of AgendaReviewScreenColors, so they
    // are not translated: the button reads "Changes" but sends "ChangesRequested".
    const QList<std::pair<QPushButton*, QString>> decisions{
        {approve, u"Approved"_s}, {changes, u"ChangesRequested"_s}, {reject, u"Rejected"_s}};
    for (const auto& entry : decisions) {
        const QString word = entry.second;
        connect(entry.first, &QPushButton::clicked, this, [this, word] { spawn(decide(word)); });
        row->addWidget(entry.first, 1);
        _decisionButtons.append(entry.first);
    }
    return holder;
}

QWidget* AgendaReviewTaskScreen::_timeline(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(u"timeline"_s);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::mdPlus);
    if (_history.isEmpty()) {
        KitText* none = muted(L10n::t(u"No activity yet."_s), holder);
        none->setObjectName(u"timelineEmpty"_s);
        column->addWidget(none);
        return holder;
    }
    for (const ReviewHistoryEntry& entry : std::as_const(_history)) {
        auto* tile = new QWidget(holder);
        tile->setObjectName(u"timelineEntry"_s);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::mdPlus);
        auto* dot = new TimelineDot(toneOf(agenda_review::dotTone(entry.action)), tile);
        dot->setObjectName(u"timelineDot"_s);
        // TimelineDot is known only inside this source, so its colour is also published as a
        // property for code that finds the dot by name.
        dot->setProperty("dotColor", dot->color());
        row->addWidget(dot, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        texts->addWidget(plain(entry.description, tile));
        const QString line = agenda_review::timelineLine(entry.actorName, entry.occurredOn);
        if (!line.isEmpty())
            texts->addWidget(muted(line, tile, FontSize::caption));
        row->addLayout(texts, 1);
        column->addWidget(tile);
    }
    return holder;
}

QWidget* AgendaReviewTaskScreen::_commentsSection(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(u"comments"_s);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    const QList<agenda_review::ThreadTile> thread = agenda_review::commentThread(_comments);
    // The empty text depends on top-level comments and not on the number of tiles. If the thread
    // holds one reply and nothing else, anyTopLevel is false and the text stands above that
    // reply's tile.
    const bool anyTopLevel = std::any_of(thread.cbegin(), thread.cend(),
                                         [](const agenda_review::ThreadTile& t) { return !t.isReply; });
    if (!anyTopLevel) {
        KitText* none = muted(L10n::t(u"No comments yet."_s), holder);
        none->setObjectName(u"commentsEmpty"_s);
        column->addWidget(none);
    }
    for (const agenda_review::ThreadTile& tile : thread)
        column->addWidget(_commentTile(tile.comment, tile.isReply, holder));
    return holder;
}

QWidget* AgendaReviewTaskScreen::_commentTile(const ReviewComment& comment, bool isReply, QWidget* parent)
{
    auto* outer = new QWidget(parent);
    outer->setObjectName(u"commentTile"_s);
    outer->setProperty("commentId", comment.id);
    outer->setProperty("isReply", isReply);
    auto* indent = new QHBoxLayout(outer);
    // A reply is set in by kReplyIndent and a top-level comment by 0. The indent is given as the
    // left margin and passed on with the tile's layout direction, so that it can fall on the right
    // in right-to-left languages.
    indent->setContentsMargins(
        visualMargins({isReply ? kReplyIndent : 0, 0, 0, 0}, outer->layoutDirection()));
    QWidget* box = card(u"commentBox"_s, outer);
    if (comment.isMine) {
        // The user's own comments: the card tinted blue.
        box->setStyleSheet(
            u"#commentBox { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
                KitPalette::tint(AgendaReviewScreenColors::kInReview, kOwnTint).name(QColor::HexArgb),
                KitPalette::theme().cardBorder.name(QColor::HexArgb)));
    }
    box->setProperty("isMine", comment.isMine);
    indent->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    column->setSpacing(Space::sm);
    auto* head = new QHBoxLayout;
    head->setSpacing(Space::sm);
    head->addWidget(bold(comment.authorName, box, FontSize::body));
    if (!comment.authorRole.isEmpty())
        head->addWidget(new AppPill(comment.authorRole, KitPalette::current().muted, {}, box));
    if (!comment.isShared()) {
        auto* privatePill =
            new AppPill(L10n::t(u"Private"_s), AgendaReviewScreenColors::kChangesRequested, {}, box);
        privatePill->setObjectName(u"privatePill"_s);
        head->addWidget(privatePill);
    }
    head->addStretch(1);
    // Only top-level comments get the button, so a reply made with it has a top-level comment as
    // its parent.
    if (!isReply) {
        QPushButton* reply = KitButton::text(L10n::t(u"Reply"_s), box);
        reply->setObjectName(u"replyButton"_s);
        // The comment is copied into the handler, as reload() replaces _comments.
        connect(reply, &QPushButton::clicked, this, [this, comment] { spawn(replyTo(comment)); });
        head->addWidget(reply);
    }
    column->addLayout(head);
    KitText* body = plain(comment.body, box);
    body->setObjectName(u"commentBody"_s);
    column->addWidget(body);
    // Without a valid time the whole caption is left out, version included. Otherwise pack version
    // 2 begins it as "v2 · ".
    if (comment.createdOn.isValid())
        column->addWidget(muted(u"v"_s + QString::number(comment.packVersion) + u" · "_s +
                                    agenda_review::formatTime(comment.createdOn),
                                box, FontSize::caption));
    return outer;
}

QWidget* AgendaReviewTaskScreen::_composerBlock(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(u"composer"_s);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, Space::xs, 0, 0);
    column->setSpacing(Space::sm);
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::md);
    _composer = new QPlainTextEdit(holder);
    _composer->setObjectName(u"commentField"_s);
    _composer->setPlaceholderText(L10n::t(u"Add a comment"_s));
    _composer->setAccessibleName(L10n::t(u"Add a comment"_s));
    // Tab moves the focus on instead of entering a tab character.
    _composer->setTabChangesFocus(true);
    connect(_composer, &QPlainTextEdit::textChanged, this, &AgendaReviewTaskScreen::_fitComposer);
    row->addWidget(_composer, 1);
    _post = KitButton::filled(L10n::t(u"Post"_s), holder, AppIcon::send);
    _post->setObjectName(u"postButton"_s);
    connect(_post, &QPushButton::clicked, this, [this] { spawn(postComment()); });
    row->addWidget(_post, 0, Qt::AlignBottom);
    column->addLayout(row);

    auto* sharing = new QHBoxLayout;
    sharing->setSpacing(Space::md);
    auto* icon = new AppIconView(
        AppIcon::group, IconSize::medium, [] { return KitPalette::current().muted; }, holder);
    _sharingIcon = icon;
    sharing->addWidget(icon);
    auto* text = muted(QString(), holder);
    text->setObjectName(u"sharingText"_s);
    _sharingText = text;
    sharing->addWidget(text);
    // The kit's switch, right beside the words it turns on and off.
    _sharedSwitch = new ToggleSwitch(holder);
    _sharedSwitch->setObjectName(u"sharedSwitch"_s);
    _sharedSwitch->setCheckable(true);
    // Set before toggled is connected, so this does not write _shared; the explicit _showSharing()
    // below fills in the icon and words the first time.
    _sharedSwitch->setChecked(true);
    connect(_sharedSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        _shared = on;
        _showSharing();
    });
    sharing->addWidget(_sharedSwitch);
    sharing->addStretch(1);
    column->addLayout(sharing);
    _showSharing();
    _fitComposer();
    return holder;
}

void AgendaReviewTaskScreen::_showSharing()
{
    _sharingIcon->setGlyph(_shared ? AppIcon::group : AppIcon::lock);
    const QString text =
        _shared ? L10n::t(u"Shared with reviewers"_s) : L10n::t(u"Private (organiser only)"_s);
    _sharingText->setText(text);
    // The switch is given no text of its own, so its accessible name repeats the words shown
    // beside it and changes with them.
    _sharedSwitch->setAccessibleName(text);
}

// A QPlainTextEdit document reports its height in lines, not pixels, wrapped lines counted.
// Example with a line height of 16, a document margin of 4 and a chrome of 20: two lines give 2 *
// 16 + 2 * 4 + 20 = 60. Seven lines are clamped to 4 and give 4 * 16 + 8 + 20 = 92, with the
// scroll bar allowed.
void AgendaReviewTaskScreen::_fitComposer()
{
    // One line, growing to four; more scroll.
    const int lines =
        std::clamp(static_cast<int>(_composer->document()->size().height()), 1, kComposerMaxLines);
    const int lineHeight = _composer->fontMetrics().lineSpacing();
    // Around the text: the field's border and padding, as laid out once shown (before that, the theme's
    // padding and the focused border on both sides), so that no line is cut and no scroll bar shows.
    const int chrome =
        _composer->isVisible() ? _composer->height() - _composer->viewport()->height() : kComposerChrome;
    _composer->setVerticalScrollBarPolicy(lines < kComposerMaxLines ? Qt::ScrollBarAlwaysOff
                                                                    : Qt::ScrollBarAsNeeded);
    _composer->setFixedHeight(lines * lineHeight +
                              2 * static_cast<int>(_composer->document()->documentMargin()) + chrome);
}

// The flag is kept as well as applied, because _render() makes new decision buttons and has to
// bring them to the same state. The Reply buttons, the switch and the text field are left alone.
void AgendaReviewTaskScreen::_setBusy(bool busy)
{
    _busy = busy;
    for (QPushButton* button : std::as_const(_decisionButtons))
        button->setEnabled(!busy);
    _post->setEnabled(!busy);
}

QCoro::Task<> AgendaReviewTaskScreen::decide(QString decision)
{
    const QPointer<AgendaReviewTaskScreen> self(this);
    if (decision != u"Approved"_s) {
        _note.clear();
        const bool rejecting = decision == u"Rejected"_s;
        QString typed;
        const QString title = rejecting ? L10n::t(u"Reject agenda"_s) : L10n::t(u"Request changes"_s);
        const QString hint = L10n::t(u"Tell the organiser what needs to change (required)"_s);
        const QString okLabel = L10n::t(u"Submit"_s);
        const QString name = u"decisionNoteDialog"_s;
        const bool submitted = co_await askForText(this, title, hint, okLabel, name, &typed);
        if (!self)
            co_return;
        // A cancelled note is dropped, so a later "Approve" never sends it as its comment.
        if (!submitted)
            co_return;
        _note = typed;
        // A note of blanks only trims to nothing and ends here, with nothing sent and no button
        // blocked.
        if (_note.trimmed().isEmpty())
            co_return;
    }
    // Before the wait, so a second click cannot send another decision while this one is on its
    // way.
    _setBusy(true);
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const QString meetingId = _task.meetingId;
    const QString note = _note.trimmed();
    const QString decisionId = _task.myActionableDecisionId;
    QString failure;
    bool recorded = false;
    try {
        co_await repository->decideApproval(meetingId, note, decision, decisionId);
        recorded = true;
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // Closing the page does not stop this coroutine; only the message and the reload are dropped.
    if (!self)
        co_return;
    // Kept outside the try block, so that an exception from the reload could not be shown as a
    // failed decision.
    if (recorded) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Decision recorded."_s));
        co_await reload();
    } else {
        rootScaffoldMessengerKey.showMessage(failure);
    }
    if (self)
        _setBusy(false);
}

QCoro::Task<> AgendaReviewTaskScreen::postComment()
{
    // No parent id marks a comment of its own; replyTo() passes the parent's id instead.
    const std::optional<QString> topLevel;
    co_await _send(topLevel);
}

QCoro::Task<> AgendaReviewTaskScreen::replyTo(ReviewComment parent)
{
    const QPointer<AgendaReviewTaskScreen> self(this);
    // The composer is emptied first and given the dialog's text afterwards, because _send() reads
    // the body from there and nowhere else.
    _composer->clear();
    QString typed;
    const QString title = L10n::f(u"Reply to {0}"_s, {parent.authorName});
    const QString hint = L10n::t(u"Your reply"_s);
    const QString okLabel = L10n::t(u"Reply"_s);
    const QString name = u"replyDialog"_s;
    const bool confirmed = co_await askForText(this, title, hint, okLabel, name, &typed);
    if (!self)
        co_return;
    // The dialog edits the composer's own text: what was typed stays there, also when cancelled.
    _composer->setPlainText(typed);
    if (!confirmed)
        co_return;
    const std::optional<QString> parentId(parent.id);
    co_await _send(parentId);
}

QCoro::Task<> AgendaReviewTaskScreen::_send(std::optional<QString> parentId)
{
    const QPointer<AgendaReviewTaskScreen> self(this);
    // Blanks around the text are not sent, and text of blanks only ends here before the buttons
    // are blocked.
    const QString body = _composer->toPlainText().trimmed();
    if (body.isEmpty())
        co_return;
    _setBusy(true);
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const QString meetingId = _task.meetingId;
    // Chosen before the wait, so moving the switch during the request changes only the next
    // comment. The words go to the repository untranslated, and a reply follows the same switch as
    // a top-level comment.
    const QString visibility = _shared ? u"Shared"_s : u"Private"_s;
    std::optional<ReviewComment> stored;
    try {
        stored = co_await repository->addReviewComment(meetingId, body, parentId, visibility);
    } catch (...) {
        // An exception must not leave the buttons blocked. It goes on to the awaiting caller; the
        // composer is not cleared, so the text can be sent again.
        if (self)
            _setBusy(false);
        throw;
    }
    // An answer without a comment counts as not posted: the message appears and the text stays.
    // The composer is cleared only once a comment is stored, before the reload brings the list up
    // to date.
    if (stored) {
        if (self)
            _composer->clear();
        if (self)
            co_await reload();
    } else if (self) {
        rootScaffoldMessengerKey.showMessage(L10n::t(u"Could not post comment."_s));
    }
    if (self)
        _setBusy(false);
}

void AgendaReviewTaskScreen::openReviewPack()
{
    PageNavigator* navigator = PageNavigator::of(this);
    if (!navigator)
        return;
    // The registry makes the reader from its parameters, so its class is not needed here; a null
    // result opens nothing.
    QWidget* reader = screenRegistry().build(_scope, ReviewPackParams{.meetingId = _task.meetingId,
                                                                      .title = _task.meetingTitle,
                                                                      .sessionDayId = {},
                                                                      .canAnnotate = true,
                                                                      .linksEnabled = true,
                                                                      .preferFinal = false,
                                                                      .reviewFeedback = true});
    if (!reader)
        return;
    const QPointer<AgendaReviewTaskScreen> self(this);
    // Comments or history may have changed while the reader was open, so its end starts a reload.
    // Connected before push(), so the end is caught even if the reader is closed at once.
    connect(reader, &QObject::destroyed, this, [self] {
        if (self)
            spawn(self->reload());
    });
    navigator->push(reader);
}

void AgendaReviewTaskScreen::openOriginal()
{
    // No reload is hooked to this view here, unlike the one opened by openReviewPack().
    openPackVariant(_scope, this, _task.meetingId, _task.meetingTitle, PackVariant::original);
}

QList<QWidget*> AgendaReviewTaskScreen::commentTiles() const
{
    // While loading, the body holds only the spinner, so the list is empty; replies are included,
    // as their tiles bear the same name.
    return _body ? _body->findChildren<QWidget*>(u"commentTile"_s) : QList<QWidget*>();
}

} // namespace quorvel
