/*
 * Builds the part of the meeting page where a person answers an invitation, delegates it or
 * settles a delegation, and sends that choice to the repository. `build` makes a frame that
 * watches the response provider, and `_body` makes the frame's content from the state that
 * arrives. The buttons there lead to `_respond`, `_delegate`, `_revoke` or `_decision`, which each
 * hand one repository call to `_run`. `_run` keeps the page busy and, on success, invalidates the
 * provider, so the new answer returns through the same watch instead of being drawn by hand.
 */
#include "features/meetings/ui/meeting_detail_response.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "features/meetings/meeting_detail_rules.h"
#include "features/meetings/meetings_providers.h"
#include "features/meetings/meetings_repository.h"
#include "features/meetings/ui/delegate_dialog.h"
#include "session/session_clock_provider.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

KitText* notice(const QString& text, QWidget* parent)
{
    KitText* line = muted(text, parent, FontSize::body);
    line->setObjectName(u"responseNotice"_s);
    return line;
}

} // namespace

MeetingResponseSection::MeetingResponseSection(ProviderScope& scope, MeetingDetailHost& host,
                                               QString meetingId, QWidget* context)
    : MeetingDetailSection(scope, host, std::move(meetingId), context)
{
}

// The heading stays while only the frame's content changes with the provider. The frame gets the
// whole async value, not just the loaded state, and its retry invalidates the provider so that the
// state is loaded afresh.
QWidget* MeetingResponseSection::build(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(u"responseSection"_s);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    column->addWidget(bold(L10n::t(u"Your response"_s), section));
    auto* frame = new AsyncValueWidget(section);
    frame->setObjectName(u"responseFrame"_s);
    const QString id = _meetingId;
    frame->setOnRetry([this, id] { _scope.invalidate(meetingResponseStateProvider(id)); });
    column->addWidget(frame);
    _scope.watch(frame, meetingResponseStateProvider(id),
                 [this, frame](const AsyncValue<MeetingResponseState>& v) {
                     frame->setValue(v, [this](const MeetingResponseState& state) { return _body(state); });
                 });
    return section;
}

// `responseView` chooses the view from the server's state and the meeting the page shows at this
// moment; this method only lays it out. The body is made without a parent, so the frame that asked
// for it has to take it over.
QWidget* MeetingResponseSection::_body(const MeetingResponseState& state)
{
    using Kind = meeting_detail::ResponseView::Kind;
    const meeting_detail::ResponseView view = meeting_detail::responseView(state, _host.shownMeeting());
    auto* body = new QWidget;
    body->setObjectName(u"responseBody"_s);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::mdPlus);
    switch (view.kind) {
    case Kind::notice:
        column->addWidget(notice(view.text, body));
        break;
    case Kind::pendingDelegation: {
        column->addWidget(notice(view.text, body));
        if (!view.note.isEmpty()) {
            KitText* note = muted(view.note, body, FontSize::label);
            note->setObjectName(u"delegationNote"_s);
            column->addWidget(note);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::mdPlus);
        // Both buttons end in `_decision`, with true for accepting and false for rejecting. The
        // equal stretch of 1 gives them the same share of the row.
        QPushButton* accept = obeysBusy(KitButton::filled(L10n::t(u"Accept delegation"_s), body));
        accept->setObjectName(u"acceptDelegationButton"_s);
        connect(accept, &QPushButton::clicked, this, [this] { _decision(true); });
        QPushButton* reject = obeysBusy(KitButton::outlined(L10n::t(u"Reject"_s), body));
        reject->setObjectName(u"rejectDelegationButton"_s);
        connect(reject, &QPushButton::clicked, this, [this] { _decision(false); });
        row->addWidget(accept, 1);
        row->addWidget(reject, 1);
        column->addLayout(row);
        break;
    }
    case Kind::delegation:
        column->addWidget(notice(view.text, body));
        // Without the right to revoke, the notice stands alone and the view offers no action.
        if (view.canRevoke) {
            QPushButton* revoke = obeysBusy(KitButton::outlined(L10n::t(u"Revoke delegation"_s), body));
            revoke->setObjectName(u"revokeButton"_s);
            setGlyph(revoke, AppIcon::refresh, [] { return KitPalette::current().primary; });
            connect(revoke, &QPushButton::clicked, this, &MeetingResponseSection::_revoke);
            column->addWidget(revoke, 0, Qt::AlignLeading);
        }
        break;
    case Kind::answers: {
        // The line about the present answer is left out when there is no text for it; the buttons
        // below are shown either way, so an answer can also be changed.
        if (!view.current.isEmpty()) {
            KitText* current = colored(view.current, QColor::fromRgba(KitPalette::kBlue), body);
            current->setObjectName(u"currentResponse"_s);
            column->addWidget(current);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::md);
        struct Answer {
            QString word;
            QString label;
            QColor tone;
        };
        // `word` is the fixed value sent to the repository and the start of the object name, while
        // `label` is the translated text. The first entry gives a button named `acceptButton` that
        // sends `accept` and, in English, reports "Response: Accept". Translating `word` would
        // change what the server receives.
        const QList<Answer> answers{
            {u"accept"_s, L10n::t(u"Accept"_s), QColor::fromRgba(KitPalette::kGreen)},
            {u"tentative"_s, L10n::t(u"Tentative"_s), QColor::fromRgba(KitPalette::kAmber)},
            {u"decline"_s, L10n::t(u"Decline"_s), QColor::fromRgba(KitPalette::kRed)}};
        for (const Answer& a : answers) {
            QPushButton* button = obeysBusy(tonedOutlined(a.label, a.tone, body));
            button->setObjectName(a.word + u"Button"_s);
            // `a` is captured by copy because `answers` is gone once this method returns, well
            // before a click.
            connect(button, &QPushButton::clicked, this, [this, a] { _respond(a.word, a.label); });
            row->addWidget(button, 1);
        }
        column->addLayout(row);
        QPushButton* delegate =
            obeysBusy(KitButton::outlined(L10n::t(u"Delegate to another member"_s), body));
        delegate->setObjectName(u"delegateButton"_s);
        setGlyph(delegate, AppIcon::sync, [] { return KitPalette::current().primary; });
        connect(delegate, &QPushButton::clicked, this, [this] { spawn(_delegate()); });
        column->addWidget(delegate);
        break;
    }
    }
    return body;
}

// Turns an exception from the call into a message, so the callers need no error handling of their
// own. Both parameters are taken by value: they live in the coroutine's frame until the call ends,
// which keeps the lambda's captures, such as the repository, alive across the wait.
QCoro::Task<> MeetingResponseSection::_run(std::function<QCoro::Task<MeetingResponseState>()> action,
                                           QString successText)
{
    // Taken before the wait, because the section can be destroyed while the request runs, and its
    // members could then no longer be read.
    const QPointer<MeetingResponseSection> self(this);
    const ProviderScope::Weak scope = _scope.weak();
    const QString id = _meetingId;
    _host.setBusy(true);
    std::optional<QString> failure;
    try {
        co_await action();
    } catch (...) {
        failure = userErrorMessage(std::current_exception());
    }
    // This comes before the check of `self`: the server has taken the change, so the cached answer
    // and the meeting list are out of date even if the page was closed meanwhile. After a failure
    // the caches are left as they are.
    if (!failure) {
        scope.invalidate(meetingResponseStateProvider(id));
        scope.invalidate(meetingsProvider);
    }
    // Below this point the section and its host are used, so a section destroyed during the wait
    // must stop here.
    if (!self)
        co_return;
    showMessage(failure.value_or(successText));
    _host.setBusy(false);
}

// The lambda holds the repository and copies of the values, not `this`, so the request does not
// depend on the section outliving it.
void MeetingResponseSection::_respond(const QString& response, const QString& label)
{
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const QString id = _meetingId;
    spawn(_run([repository, id, response] { return repository->respond(id, response); },
               L10n::f(u"Response: {0}"_s, {label})));
}

QCoro::Task<> MeetingResponseSection::_delegate()
{
    const QPointer<MeetingResponseSection> self(this);
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const QString id = _meetingId;
    auto* dialog = new DelegateDialog(repository, id, *_scope.read(sessionClockProvider));
    // The page may close while the dialog is open, hence the second check. A dialog that ends
    // without a result stops here, before the page was ever set busy.
    const std::optional<DelegateResult> result = co_await DelegateDialog::ask(_context, dialog);
    if (!result || !self)
        co_return;
    // Both built before the wait: the compiler mishandles braced lists and lambda captures inside an
    // awaited call.
    const QString done = L10n::f(u"Delegated to {0}"_s, {result->email});
    std::function<QCoro::Task<MeetingResponseState>()> action = [repository, id, chosen = *result] {
        return repository->delegate(id, chosen.email, chosen.expiresOn, chosen.note);
    };
    co_await _run(std::move(action), done);
}

// The revocation is sent at the click, with no question asked first.
void MeetingResponseSection::_revoke()
{
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const QString id = _meetingId;
    spawn(_run([repository, id] { return repository->revokeDelegation(id); },
               L10n::t(u"Delegation revoked"_s)));
}

void MeetingResponseSection::_decision(bool accept)
{
    const std::shared_ptr<MeetingsRepository> repository = _scope.read(meetingsRepositoryProvider);
    const QString id = _meetingId;
    spawn(_run([repository, id, accept] { return repository->delegationDecision(id, accept); },
               accept ? L10n::t(u"Delegation accepted"_s) : L10n::t(u"Delegation rejected"_s)));
}

} // namespace quorvel
