/*
 * Draws a meeting's agenda-approval card and carries out the reviewer's and the organiser's
 * actions on it. The state is one optional status: load fetches it, a successful submission or
 * decision replaces it, and each of these emits changed so that the page can call build again. The
 * buttons made by build start coroutines through spawn. Approving goes straight to _decide,
 * whereas requesting changes or rejecting first passes through a comment dialog. Submitting and
 * deciding mark the host busy for the length of the request.
 */
#include "features/meetings/ui/meeting_detail_approval.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/choice_dialog.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/meetings/meeting_detail_rules.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

// The mark before a stage: a check in a filled circle once satisfied, a filled ring while current, an
// empty ring otherwise.
class StageMark : public QWidget {
public:
    enum class State { satisfied, current, waiting };
    StageMark(State state, QWidget* parent) : QWidget(parent), _state(state)
    {
        // The fixed square gives every stage's mark the same width, so the titles beside them line
        // up from tile to tile.
        setFixedSize(IconSize::action, IconSize::action);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 2 leaves room for the outline. A pen 2 wide is centred on the ellipse's
        // edge, so 1 of it falls outside the box and would be cut off at the widget's border
        // without the inset.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        switch (_state) {
        case State::satisfied:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(KitPalette::kGreen));
            p.drawEllipse(box);
            AppIcon::paint(p, box.adjusted(3, 3, -3, -3), AppIcon::check, Qt::white);
            break;
        case State::current:
            p.setPen(QPen(QColor::fromRgba(KitPalette::kBlue), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box);
            // The dot is filled without a pen. The ring reaches 1 into the box and the dot starts
            // 4 into it, which leaves a clear gap of 3 between them.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(KitPalette::kBlue));
            p.drawEllipse(box.adjusted(4, 4, -4, -4));
            break;
        case State::waiting:
            // The muted colour is read from the current palette at each paint, so a theme change
            // shows with the next repaint.
            p.setPen(QPen(KitPalette::current().muted, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box);
            break;
        }
    }

private:
    // Set once by the constructor. A new status is shown by building new tiles, not by changing an
    // existing mark.
    State _state;
};

} // namespace

MeetingApprovalSection::MeetingApprovalSection(ProviderScope& scope, MeetingDetailHost& host,
                                               QString meetingId, QWidget* context)
    : MeetingDetailSection(scope, host, std::move(meetingId), context)
{
}

// Returns null before a status has been stored as well, so the caller has to test the result. Each
// call makes a new card from the current status, and no pointer to an earlier card is kept.
QWidget* MeetingApprovalSection::build(QWidget* parent)
{
    if (!_approval || !_approval->requiresApproval)
        return nullptr;
    // This reference is used only while the card is being built. The button handlers capture just
    // the section, so they work with the status held at the time of the click.
    const MeetingApprovalStatus& a = *_approval;
    // The namespace is spelled out because the variable card already hides the helper of the same
    // name inside its own initialiser.
    QWidget* card = detail_parts::card(u"approvalCard"_s, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Space::xl, Space::lgPlus, Space::xl, Space::lgPlus);
    column->setSpacing(Space::md);

    auto* head = new QHBoxLayout;
    head->setSpacing(Space::md);
    head->addWidget(new AppIconView(
        AppIcon::checklist, IconSize::action, [] { return KitPalette::current().primary; }, card));
    head->addWidget(bold(L10n::t(u"Agenda approval"_s), card), 1);
    const meeting_detail::Chip chip = meeting_detail::approvalChip(a.status);
    // A chip that brings no colour of its own gets the muted one.
    auto* pill = new AppPill(chip.text, chip.color.value_or(KitPalette::current().muted), {}, card);
    pill->setObjectName(u"approvalChip"_s);
    head->addWidget(pill);
    column->addLayout(head);

    const QString chain = meeting_detail::approvalChainLine(a);
    if (!chain.isEmpty()) {
        KitText* line = muted(chain, card, FontSize::caption);
        line->setObjectName(u"approvalChain"_s);
        column->addWidget(line);
    }
    KitText* headline = plain(meeting_detail::approvalHeadline(a, _host.shownMeeting()), card);
    headline->setObjectName(u"approvalHeadline"_s);
    column->addWidget(headline);
    for (const ApprovalStageStatus& stage : a.stages)
        column->addWidget(_stageTile(stage, card));

    // The decision row and the submit button are tested separately, so a card can carry both, one
    // or neither.
    if (a.hasMyAction()) {
        KitText* heading = bold(meeting_detail::decisionHeading(a), card, FontSize::body);
        heading->setObjectName(u"decisionHeading"_s);
        column->addWidget(heading);
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::md);
        QPushButton* approve = obeysBusy(
            tonedFilled(L10n::t(u"Approve"_s), QColor::fromRgba(KitPalette::kGreen), card, AppIcon::check));
        approve->setObjectName(u"approveButton"_s);
        // Approving sends at once with an empty comment; the other two decisions ask for one
        // first.
        connect(approve, &QPushButton::clicked, this, [this] { spawn(_decide(u"Approved"_s, QString())); });
        QPushButton* changes = obeysBusy(KitButton::outlined(L10n::t(u"Changes"_s), card));
        changes->setObjectName(u"changesButton"_s);
        setGlyph(changes, AppIcon::edit, [] { return KitPalette::current().primary; });
        connect(changes, &QPushButton::clicked, this,
                [this] { spawn(_openDecideSheet(u"ChangesRequested"_s)); });
        QPushButton* reject = obeysBusy(
            tonedOutlined(L10n::t(u"Reject"_s), QColor::fromRgba(KitPalette::kRed), card, FontSize::body));
        reject->setObjectName(u"rejectButton"_s);
        setGlyph(reject, AppIcon::close, [] { return QColor::fromRgba(KitPalette::kRed); });
        // The decision word is passed on to the repository unchanged, and _openDecideSheet
        // compares it with "Rejected", so a different spelling here would open the dialog with the
        // wording for requested changes.
        connect(reject, &QPushButton::clicked, this, [this] { spawn(_openDecideSheet(u"Rejected"_s)); });
        row->addWidget(approve, 1);
        row->addWidget(changes, 1);
        row->addWidget(reject, 1);
        column->addLayout(row);
    }
    if (a.canSubmit) {
        QPushButton* submit =
            obeysBusy(KitButton::filled(meeting_detail::submitLabel(a), card, AppIcon::send));
        submit->setObjectName(u"submitApprovalButton"_s);
        connect(submit, &QPushButton::clicked, this, [this] { spawn(_submit()); });
        column->addWidget(submit);
    }
    return card;
}

QWidget* MeetingApprovalSection::_stageTile(const ApprovalStageStatus& stage, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(u"stageTile"_s);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, Space::xs, 0, Space::xs);
    row->setSpacing(Space::mdPlus);
    // Satisfied wins over current: a stage with both flags set gets the check, and one with
    // neither is drawn as waiting.
    const StageMark::State state = stage.isSatisfied ? StageMark::State::satisfied
                                   : stage.isCurrent ? StageMark::State::current
                                                     : StageMark::State::waiting;
    row->addWidget(new StageMark(state, tile), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    KitText* title = plain(meeting_detail::stageTitle(stage), tile);
    title->setObjectName(u"stageTitle"_s);
    texts->addWidget(title);
    const QString reviewers = meeting_detail::stageReviewersLine(stage);
    if (!reviewers.isEmpty()) {
        KitText* line = muted(reviewers, tile, FontSize::caption);
        line->setObjectName(u"stageReviewers"_s);
        texts->addWidget(line);
    }
    for (const QString& comment : meeting_detail::stageCommentLines(stage)) {
        auto* line = new KitText(
            comment, TextStyle::caption, [] { return KitPalette::current().muted; }, tile);
        QFont italic = line->font();
        italic.setItalic(true);
        line->setFont(italic);
        line->setObjectName(u"stageComment"_s);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    return tile;
}

// Fetches the status and announces it even when the answer is empty, in which case build returns
// null and the card goes away. An exception is not caught here: it passes to whoever awaits the
// task, and the earlier status stays.
QCoro::Task<> MeetingApprovalSection::load()
{
    const QPointer<MeetingApprovalSection> self(this);
    // The coroutine holds its own shared pointer, so the repository lives through the request even
    // if the section is deleted meanwhile.
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const std::optional<MeetingApprovalStatus> loaded = co_await repository->fetchApprovalStatus(_meetingId);
    // The section can be deleted while the request runs, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    _approval = loaded;
    Q_EMIT changed();
}

// Submits the agenda and adopts the status that the repository returns, which saves a second
// fetch.
QCoro::Task<> MeetingApprovalSection::_submit()
{
    const QPointer<MeetingApprovalSection> self(this);
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    _host.setBusy(true);
    // Result and failure text are locals of the coroutine, so they can be filled in even when the
    // section no longer exists.
    std::optional<MeetingApprovalStatus> submitted;
    QString failure;
    try {
        submitted = co_await repository->submitForApproval(_meetingId);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
        // An error without a text for the user gets a general sentence, so the message is not
        // blank.
        if (failure.isEmpty())
            failure = L10n::t(u"Could not submit for approval"_s);
    }
    // Placed after the try block so that success and failure both pass it before a member is used.
    if (!self)
        co_return;
    if (submitted) {
        // Stored before changed is emitted, because a listener that redraws at once reads the
        // status through build.
        _approval = submitted;
        showMessage(L10n::t(u"Submitted for approval. Reviewers have been notified."_s));
        Q_EMIT changed();
    } else {
        showMessage(failure);
    }
    // Reached after success and failure alike; an early return above it with the section alive
    // would leave the host busy.
    _host.setBusy(false);
}

// Asks for the required comment and then hands over to _decide. The decision is taken by value
// because it is used again after the dialog's wait, when a caller's string could be gone.
QCoro::Task<> MeetingApprovalSection::_openDecideSheet(QString decision)
{
    const QPointer<MeetingApprovalSection> self(this);
    // This selects wording and button look only; any word other than "Rejected" is presented as a
    // request for changes.
    const bool rejecting = decision == "Rejected"_L1;
    auto* dialog = new ChoiceDialog(
        rejecting ? L10n::t(u"Reject agenda"_s) : L10n::t(u"Request changes"_s),
        rejecting ? L10n::t(u"Tell the organiser why you are rejecting. A comment is required."_s)
                  : L10n::t(u"Tell the organiser what needs to change. A comment is required."_s),
        {{L10n::t(u"Cancel"_s), false, ChoiceDialog::Look::text, u"cancel"_s},
         {rejecting ? L10n::t(u"Reject"_s) : L10n::t(u"Request changes"_s), true,
          rejecting ? ChoiceDialog::Look::destructive : ChoiceDialog::Look::filled, u"confirm"_s}});
    dialog->setObjectName(u"decisionDialog"_s);
    auto* comment = new QPlainTextEdit(dialog);
    comment->setObjectName(u"decisionComment"_s);
    comment->setPlaceholderText(L10n::t(u"Your comment"_s));
    comment->setAccessibleName(L10n::t(u"Your comment"_s));
    // Tab moves on to the dialog's buttons instead of typing a tab character, so the field can be
    // left by keyboard.
    comment->setTabChangesFocus(true);
    // The height limits follow the font. With a line spacing of 20 the field is between 40 and 100
    // high, plus Size::textBoxChrome in both cases, and longer text scrolls.
    const int lineHeight = comment->fontMetrics().lineSpacing();
    comment->setMinimumHeight(lineHeight * 2 + Size::textBoxChrome);
    comment->setMaximumHeight(lineHeight * 5 + Size::textBoxChrome);
    dialog->addContent(comment);
    comment->setFocus();
    const QPointer<QPlainTextEdit> field(comment);
    // The dialog is deleted later: its text is read before that.
    QString text;
    // The handler writes into a local of this coroutine, so it relies on the coroutine's frame
    // still being there when finished is emitted.
    QObject::connect(dialog, &QDialog::finished, dialog, [field, &text] {
        if (field)
            text = field->toPlainText().trimmed();
    });
    const bool yes = co_await askChoice(_context, dialog);
    // Cancelling and the section's deletion both end here without a message.
    if (!yes || !self)
        co_return;
    // The text has been trimmed, so a comment of spaces alone counts as empty. The dialog has
    // finished by now, and the user has to open it again to enter a comment.
    if (text.isEmpty()) {
        showMessage(L10n::t(u"A comment is required."_s));
        co_return;
    }
    co_await _decide(decision, text);
}

QCoro::Task<> MeetingApprovalSection::_decide(QString decision, QString comment)
{
    // Tested again when sending, since _approval can be replaced while the comment dialog is open.
    // The call below also needs a status to take the decision's id from.
    if (!_approval || !_approval->hasMyAction())
        co_return;
    const QPointer<MeetingApprovalSection> self(this);
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    _host.setBusy(true);
    std::optional<MeetingApprovalStatus> decided;
    QString failure;
    try {
        // The comment goes before the decision here, the reverse of this method's own parameters.
        // Both are strings, so swapping them would still compile.
        decided = co_await repository->decideApproval(_meetingId, comment, decision,
                                                      _approval->myActionableDecisionId);
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
        if (failure.isEmpty())
            failure = L10n::t(u"Could not record your decision"_s);
    }
    if (!self)
        co_return;
    if (decided) {
        _approval = decided;
        // The message is worded from the decision sent, not from the status that came back.
        showMessage(meeting_detail::decisionDoneMessage(decision));
        Q_EMIT changed();
    } else {
        showMessage(failure);
    }
    _host.setBusy(false);
}

} // namespace quorvel
