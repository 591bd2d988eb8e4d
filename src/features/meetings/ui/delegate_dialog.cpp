/*
 * Collects a delegate's e-mail, a note and an optional expiry day in a modal form and hands them
 * back through an awaitable call. The constructor lays out the fields, shows the loading state and
 * starts the candidate request; when that ends, the candidate area is rebuilt from what arrived.
 * The e-mail field alone holds the choice: picking a member only writes into it, and submitting
 * reads only from it. Callers use ask, which opens the dialog, waits for it to close and copies
 * the result out before the dialog is deleted.
 */
#include "features/meetings/ui/delegate_dialog.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/date_time_picker.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "domain/meeting_dates.h"
#include "features/meetings/meeting_detail_rules.h"
#include "features/meetings/meetings_repository.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The colour is passed as a callable that looks up the current palette whenever it is called. It
// captures muted by value, so it does not depend on this function's frame.
KitText* line(const QString& text, QWidget* parent, KitText::Style style = TextStyle::body,
              bool muted = false)
{
    return new KitText(
        text, style, [muted] { return muted ? KitPalette::current().muted : KitPalette::current().title; },
        parent);
}

} // namespace

// Without a current expiry the picker opens on tomorrow: with today at 10 March, first is 10 March
// and initial is 11 March. A current expiry is converted to local time before its date is taken,
// to match the local day passed in as today.
DelegateDialog::ExpiryRange DelegateDialog::expiryRange(QDate today, std::optional<QDateTime> current)
{
    return {.first = today,
            .last = today.addDays(kExpiryDays),
            .initial = current ? current->toLocalTime().date() : today.addDays(1)};
}

DelegateDialog::DelegateDialog(std::shared_ptr<MeetingsRepository> repository, QString meetingId,
                               Clock& clock, QWidget* parent)
    : QDialog(parent)
    , _clock(clock)
{
    setObjectName(u"delegateDialog"_s);
    setModal(true);
    setWindowTitle(L10n::t(u"Delegate attendance"_s));
    setFixedWidth(Size::dialogWide);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxxl, Space::xxlPlus, Space::xxxl, Space::xl);
    column->setSpacing(Space::mdPlus);
    auto* title = new KitText(
        L10n::t(u"Delegate attendance"_s), TextStyle::titleLargeSemibold,
        [] { return KitPalette::current().title; }, this);
    title->setHeading(true);
    column->addWidget(title);

    // The candidates get a layout of their own so that _showCandidates can empty and refill it
    // without moving or touching the fields below.
    _candidateArea = new QVBoxLayout;
    _candidateArea->setSpacing(Space::sm);
    column->addLayout(_candidateArea);

    _email = kitLineEdit(u"delegateEmail"_s, u"name@company.com"_s, Qt::ImhEmailCharactersOnly, this,
                         AppIcon::mail, 40);
    _email->setAccessibleName(L10n::t(u"Email"_s));
    column->addWidget(_email);
    column->addWidget(line(L10n::t(u"Note (optional)"_s), this, TextStyle::label, true));
    _note = new QPlainTextEdit(this);
    _note->setObjectName(u"delegateNote"_s);
    _note->setAccessibleName(L10n::t(u"Note (optional)"_s));
    // Tab moves on to the next field instead of inserting a tab character into the note.
    _note->setTabChangesFocus(true);
    const int lineHeight = _note->fontMetrics().lineSpacing();
    _note->setMinimumHeight(lineHeight * 2 + Size::textBoxChrome);
    _note->setMaximumHeight(lineHeight * 3 + Size::textBoxChrome);
    column->addWidget(_note);

    auto* expiryRow = new QHBoxLayout;
    expiryRow->setSpacing(Space::sm);
    _expiryLabel = line(QString(), this, TextStyle::label);
    _expiryLabel->setObjectName(u"delegateExpiryText"_s);
    expiryRow->addWidget(_expiryLabel, 1);
    _expiryButton = KitButton::text(QString(), this);
    _expiryButton->setObjectName(u"delegateExpiryButton"_s);
    // The click handler cannot await, so the picker coroutine is started detached.
    connect(_expiryButton, &QPushButton::clicked, this, [this] { spawn(_pickExpiry()); });
    expiryRow->addWidget(_expiryButton);
    _clearExpiry = KitButton::text(QString(), this);
    _clearExpiry->setObjectName(u"delegateExpiryClear"_s);
    _clearExpiry->setIcon(AppIcon::icon(AppIcon::close, [] { return KitPalette::current().muted; }));
    _clearExpiry->setToolTip(L10n::t(u"Clear"_s));
    _clearExpiry->setAccessibleName(L10n::t(u"Clear"_s));
    connect(_clearExpiry, &QPushButton::clicked, this, [this] { setExpiryDay(std::nullopt); });
    expiryRow->addWidget(_clearExpiry);
    column->addLayout(expiryRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = KitButton::text(L10n::t(u"Cancel"_s), this);
    _cancel->setObjectName(u"delegateCancel"_s);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _delegate = KitButton::filled(L10n::t(u"Delegate"_s), this);
    _delegate->setObjectName(u"delegateConfirm"_s);
    connect(_delegate, &QPushButton::clicked, this, &DelegateDialog::_submit);
    buttons->addWidget(_cancel);
    buttons->addWidget(_delegate);
    column->addLayout(buttons);

    // Both calls read widgets made above, so they must come after the whole form is built. The
    // load starts last because a coroutine may run on at once until it first suspends, and its
    // ending rebuilds the candidate area.
    _showCandidates();
    _showExpiry();
    spawn(_load(std::move(repository), std::move(meetingId)));
}

// The parameters are taken by value and so live in the coroutine's frame: the repository stays
// alive until the request ends, even if the dialog has been destroyed by then.
QCoro::Task<> DelegateDialog::_load(std::shared_ptr<MeetingsRepository> repository, QString meetingId)
{
    const QPointer<DelegateDialog> self(this);
    QList<DelegateCandidate> candidates;
    try {
        candidates = co_await repository->delegateCandidates(meetingId);
    } catch (...) {
        // Without the list the e-mail is typed.
    }
    if (!self)
        co_return;
    // _loading must be cleared before the redraw, which tests it first and would otherwise show
    // the loading text again. The signal comes last, so its receivers find the finished candidate
    // area.
    _candidates = candidates;
    _loading = false;
    _showCandidates();
    Q_EMIT loaded();
}

// Redraws the area for one of three states: loading, no candidates (type an e-mail), or a box of
// members with the e-mail field as the alternative. It can be called repeatedly, since it starts
// by removing what the last call added.
void DelegateDialog::_showCandidates()
{
    while (QLayoutItem* item = _candidateArea->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // The old box is already scheduled for deletion, so the pointer is reset here; it stays null
    // in the two states that return early.
    _candidateBox = nullptr;
    if (_loading) {
        _candidateArea->addWidget(line(L10n::t(u"Loading members…"_s), this, TextStyle::label, true));
        return;
    }
    if (_candidates.isEmpty()) {
        _candidateArea->addWidget(line(L10n::t(u"Enter the delegate’s email"_s), this, TextStyle::body));
        return;
    }
    _candidateArea->addWidget(line(L10n::t(u"Delegate to"_s), this, TextStyle::body));
    _candidateBox = new QComboBox(this);
    _candidateBox->setObjectName(u"delegateCandidates"_s);
    _candidateBox->setAccessibleName(L10n::t(u"Delegate to"_s));
    _candidateBox->setPlaceholderText(L10n::t(u"Select a member"_s));
    for (const DelegateCandidate& c : std::as_const(_candidates))
        _candidateBox->addItem(meeting_detail::delegateCandidateLabel(c), c.email);
    // An e-mail typed while the list was loading selects the matching member. Without a match
    // findData gives -1, which leaves the box on its placeholder.
    _candidateBox->setCurrentIndex(_candidateBox->findData(_email->text(), Qt::UserRole, Qt::MatchExactly));
    // The activated signal is sent only for a choice by the user, so setting the index above does
    // not overwrite what was typed.
    connect(_candidateBox, &QComboBox::activated, this,
            [this](int index) { _email->setText(_candidateBox->itemData(index).toString()); });
    _candidateArea->addWidget(_candidateBox);
    _candidateArea->addWidget(line(L10n::t(u"or enter an email"_s), this, TextStyle::caption, true));
}

// The picker and the clear button both change the expiry through here, which keeps the label and
// buttons in step with it. Passing no day removes the expiry.
void DelegateDialog::setExpiryDay(std::optional<QDate> day)
{
    _expiry = day ? std::optional<QDateTime>(QDateTime(*day, QTime(0, 0))) : std::nullopt;
    _showExpiry();
}

QString DelegateDialog::expiryText() const
{
    return _expiryLabel->text();
}

void DelegateDialog::_showExpiry()
{
    _expiryLabel->setText(_expiry ? L10n::f(u"Auto-cancel after {0}"_s,
                                            {meeting_dates::shortDate(_expiry->toLocalTime().date())})
                                  : L10n::t(u"No auto-cancel"_s));
    _expiryButton->setText(_expiry ? L10n::t(u"Change"_s) : L10n::t(u"Set expiry"_s));
    _clearExpiry->setVisible(_expiry.has_value());
}

QCoro::Task<> DelegateDialog::_pickExpiry()
{
    // The dialog can be destroyed while the picker is open, so it is checked before its members
    // are touched again.
    const QPointer<DelegateDialog> self(this);
    const ExpiryRange range = expiryRange(_clock.now().toLocalTime().date(), _expiry);
    const DatePickRequest request{.title = L10n::t(u"Set expiry"_s),
                                  .first = range.first,
                                  .last = range.last,
                                  .initial = range.initial};
    const std::optional<QDate> picked = co_await DateTimePicker::current().pickDate(this, request);
    // A picker closed without a choice leaves the earlier expiry in place rather than clearing it.
    if (self && picked)
        setExpiryDay(*picked);
}

// An e-mail of nothing but spaces is trimmed to empty, and the dialog then simply stays open.
void DelegateDialog::_submit()
{
    const QString email = _email->text().trimmed();
    if (email.isEmpty())
        return;
    // The result is stored before accept, because closing ends the wait in ask, which reads it
    // next.
    _result = DelegateResult{.email = email, .note = _note->toPlainText().trimmed(), .expiresOn = _expiry};
    accept();
}

// Takes over the dialog's lifetime: after the answer it schedules the deletion itself. Cancelling
// is recognised by _result never having been set, not by the dialog's return code.
QCoro::Task<std::optional<DelegateResult>> DelegateDialog::ask(QWidget* context, DelegateDialog* dialog)
{
    QPointer<DelegateDialog> shown = dialog;
    // Changing the parent without passing flags would reset the window flags and turn the dialog
    // into an embedded child, so the existing ones are handed over.
    if (context)
        shown->setParent(context->window(), shown->windowFlags());
    shown->open();
    co_await dialogAnswer(shown.data());
    // A dialog destroyed while waiting, for instance together with its parent window, counts as
    // cancelled.
    if (!shown)
        co_return std::nullopt;
    const std::optional<DelegateResult> result = shown->_result;
    shown->deleteLater();
    co_return result;
}

} // namespace quorvel
