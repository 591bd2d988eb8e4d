/*
 * Shows one scheduled call with its status, link, PIN and invitees, and runs the actions the
 * member can take on it. The page is drawn whole by _show() from the call, the recipients and the
 * loading flag, so an action changes that state and then calls load() or _show(). Actions are
 * coroutines started through _actionButton(), which blocks a second run of the same one, and each
 * checks that the screen still exists after waiting. Both the page and the add-invitees sheet hand
 * back their result through a shared pointer that their opener reads after they close.
 */
#include "features/guest_schedule/ui/scheduled_call_details_screen.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/guest/guest_host_repository.h"
#include "features/guest/guest_providers.h"
#include "features/guest_schedule/ui/person_search.h"
#include "features/guest_schedule/ui/schedule_call_screen.h"
#include "features/guest_schedule/ui/schedule_rules.h"
#include "features/guest_schedule/ui/scheduling_parts.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_repository.h"
#include "session/session_clock_provider.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kDetailsBadgeSize = 36;

// Reads the palette at each call, so it can be handed to AppIcon::icon as a colour source. Style
// sheets built from its name() keep the colour that was current when the button was made.
QColor detailsRed()
{
    return KitPalette::current().danger;
}

// The sheet in which the member picks more invitees for a call: members found by a search and guests
// typed by address, in the order chosen.
class AddInviteesSheet : public QWidget {
public:
    // `result` is shared with askInvitees() and is written only by the Add button. Closing the
    // sheet in another way leaves it without a value, which the opener can tell apart from a list.
    AddInviteesSheet(ProviderScope& scope, std::shared_ptr<std::optional<QList<ScheduledInvitee>>> result)
        : _result(std::move(result))
    {
        setObjectName(u"addInviteesSheet"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::xl);
        column->setSpacing(Space::md);
        auto* head = new QHBoxLayout;
        auto* heading =
            new KitText(L10n::t(u"Add invitees"_s), TextStyle::subtitleBold, &KitPalette::currentTitle, this);
        heading->setHeading(true);
        head->addWidget(heading, 1);
        _add = KitButton::filled(L10n::t(u"Add"_s), this);
        _add->setObjectName(u"addInviteesConfirm"_s);
        connect(_add, &QPushButton::clicked, this, [this] {
            QList<ScheduledInvitee> chosen;
            for (const auto& [key, invitee] : _selection)
                chosen << invitee;
            *_result = chosen;
            // The result is stored before the sheet is dismissed, because closing the sheet is
            // what lets askInvitees() go on and read it.
            if (KitModalSheet* sheet = KitModalSheet::of(this))
                sheet->dismiss();
        });
        head->addWidget(_add);
        column->addLayout(head);

        _search = new PersonSearch(
            [&scope](QString query, int limit) -> QCoro::Task<QList<ChatContact>> {
                // `scope` is used only before the coroutine waits. The shared pointer lives in the
                // coroutine's frame and keeps the repository alive until the contacts arrive.
                std::shared_ptr<MessagingRepository> people = scope.read(messagingRepositoryProvider);
                co_return co_await people->contacts(query, limit);
            },
            schedule_rules::kSheetSearchLimit, *scope.read(sessionClockProvider), this);
        connect(_search, &PersonSearch::changed, this, [this] { _showResults(); });
        auto* searchRow = new QHBoxLayout;
        QLineEdit* field = kitLineEdit(u"addInviteesSearch"_s, L10n::t(u"Search members"_s), Qt::ImhNone,
                                       this, AppIcon::search);
        connect(field, &QLineEdit::textChanged, _search, &PersonSearch::setText);
        searchRow->addWidget(field, 1);
        _searching = new ProgressSpinner(IconSize::action, this);
        _searching->setObjectName(u"addInviteesSearching"_s);
        _searching->hide();
        searchRow->addWidget(_searching);
        column->addLayout(searchRow);

        auto* scroll = new KitScrollArea(this);
        scroll->setObjectName(u"addInviteesResults"_s);
        auto* host = new QWidget;
        _results = new QVBoxLayout(host);
        _results->setContentsMargins(0, 0, 0, 0);
        _results->setSpacing(0);
        // The stretch must remain the last item: it keeps the rows at the top, and _showResults()
        // counts on it when it clears and refills the layout.
        _results->addStretch(1);
        scroll->setContent(host);
        scroll->setMinimumHeight(160);
        column->addWidget(scroll, 1);

        auto* emailRow = new QHBoxLayout;
        _email = kitLineEdit(u"addInviteesEmail"_s, L10n::t(u"Add a guest by email"_s),
                             Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText, this, AppIcon::mail);
        connect(_email, &QLineEdit::returnPressed, this, [this] { _addEmail(); });
        emailRow->addWidget(_email, 1);
        QToolButton* plus =
            schedule_parts::iconButton(u"addInviteesAddEmail"_s, AppIcon::add, L10n::t(u"Add guest"_s), this,
                                       [] { return KitPalette::current().primary; });
        connect(plus, &QToolButton::clicked, this, [this] { _addEmail(); });
        emailRow->addWidget(plus);
        column->addLayout(emailRow);

        _chips = new QWidget(this);
        _chips->setObjectName(u"addInviteesChips"_s);
        _chips->hide();
        column->addWidget(_chips);
        // Run once with nothing chosen, so that Add starts out disabled.
        _showSelection();
    }

private:
    // A first tap adds the member and a second takes them out again. Someone removed and tapped
    // once more goes to the end: with A and B chosen, tapping A twice gives B, A. A member without
    // an e-mail cannot be chosen.
    void _toggle(const ChatContact& person)
    {
        if (person.email.isEmpty())
            return;
        const QString key = schedule_rules::sheetMemberKey(person);
        // _remove() tells whether there was an entry, so it serves as both the test and the
        // removal.
        if (!_remove(key))
            _selection.append({key, schedule_rules::memberInvitee(person)});
        // The rows are redrawn as well as the chips, since the chosen mark is set when a row is
        // built.
        _showResults();
        _showSelection();
    }

    void _addEmail()
    {
        const QString text = _email->text().trimmed();
        // Text that cannot be an address stays in the field, so the member can correct it.
        if (!schedule_rules::plausibleEmail(text))
            return;
        const QString key = schedule_rules::sheetGuestKey(text);
        const ScheduledInvitee guest{
            .kind = u"external"_s, .userId = std::nullopt, .email = text, .name = text, .lang = std::nullopt};
        // The key ignores case, so typing "A@b" and then "a@b" gives one guest. The later spelling
        // replaces the earlier one in its old place, and the order of the others does not change.
        const auto at =
            std::find_if(_selection.begin(), _selection.end(), [&](const auto& e) { return e.first == key; });
        if (at != _selection.end())
            at->second = guest;
        else
            _selection.append({key, guest});
        _email->clear();
        _showSelection();
    }

    // Removes the entry with this key and tells whether there was one. At most one can match,
    // because both ways of adding check for the key first.
    bool _remove(const QString& key)
    {
        return _selection.removeIf([&](const auto& e) { return e.first == key; }) > 0;
    }

    void _showResults()
    {
        _searching->setVisible(_search->isSearching());
        // Takes rows from the front until only the stretch is left. takeAt() hands over the layout
        // item, which must be deleted here; deleting it does not delete its widget, so the widget
        // is retired separately. The row being tapped can be among them, as _toggle() calls this
        // from the tap.
        while (_results->count() > 1) {
            QLayoutItem* item = _results->takeAt(0);
            schedule_parts::retire(item->widget());
            delete item;
        }
        int at = 0;
        for (const ChatContact& person : _search->results()) {
            const QString key = schedule_rules::sheetMemberKey(person);
            const bool chosen = std::any_of(_selection.begin(), _selection.end(),
                                            [&](const auto& e) { return e.first == key; });
            // The person is captured by value, because the search's result list can be replaced
            // while the row is still on screen.
            QWidget* row = schedule_parts::personResultRow(
                u"addInviteesResult"_s, person.initials.isEmpty() ? u"?"_s : person.initials, person.fullName,
                person.email, chosen, [this, person] { _toggle(person); });
            _results->insertWidget(at++, row);
        }
    }

    void _showSelection()
    {
        _add->setEnabled(!_selection.isEmpty());
        // With three chosen the button reads "Add 3"; with none it goes back to the plain word.
        _add->setText(_selection.isEmpty() ? L10n::t(u"Add"_s) : L10n::f(u"Add {0}"_s, {_selection.size()}));
        QList<QWidget*> chips;
        for (const auto& [key, invitee] : _selection) {
            auto* chip = new KitCard;
            chip->setObjectName(u"addInviteesChip"_s);
            auto* row = new QHBoxLayout(chip);
            row->setContentsMargins(Space::md, Space::xs, Space::xs, Space::xs);
            auto* label = new KitText(invitee.name.isEmpty() ? invitee.email : invitee.name,
                                      TextStyle::caption, &KitPalette::currentTitle, chip);
            label->setObjectName(u"chipLabel"_s);
            label->setMaxLines(1);
            row->addWidget(label);
            QToolButton* remove =
                schedule_parts::iconButton(u"chipRemove"_s, AppIcon::close, L10n::t(u"Remove"_s), chip);
            // A copy is needed because `key` refers into _selection, and the handler removes that
            // very entry from the list.
            const QString chosenKey = key;
            connect(remove, &QToolButton::clicked, this, [this, chosenKey] {
                _remove(chosenKey);
                // Redrawn too, so that a member whose chip is removed also loses the chosen mark
                // in the search results.
                _showResults();
                _showSelection();
            });
            row->addWidget(remove);
            chips << chip;
        }
        schedule_parts::setFlowChildren(_chips, chips);
    }

    // Stays without a value until Add is clicked.
    std::shared_ptr<std::optional<QList<ScheduledInvitee>>> _result;
    // The chosen invitees by key, in the order they were added. A list rather than a map, because
    // that order is the one shown and returned; the code that adds entries keeps the keys unique.
    QList<QPair<QString, ScheduledInvitee>> _selection;
    PersonSearch* _search;
    ProgressSpinner* _searching;
    QVBoxLayout* _results;
    QLineEdit* _email;
    QWidget* _chips;
    QPushButton* _add;
};

// A line with a leading glyph.
QWidget* detailsLine(AppGlyph glyph, const QString& text, const QString& objectName, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    row->addWidget(new AppIconView(glyph, IconSize::small, &KitPalette::currentMuted, line));
    auto* label = new KitText(text, TextStyle::body, &KitPalette::currentTitle, line);
    label->setObjectName(objectName);
    row->addWidget(label, 1);
    return line;
}

} // namespace

// Builds the frame that stays for the life of the screen: the scaffold and a stack holding the
// spinner page. The content page is not built here but added to the stack by _show(), which
// replaces it at each redraw. The first load starts at once, to fetch the recipients that the
// given call does not bring along.
ScheduledCallDetailsScreen::ScheduledCallDetailsScreen(ProviderScope& scope, ScheduledCall call,
                                                       QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _call(std::move(call))
{
    setObjectName(u"scheduledCallDetailsScreen"_s);
    _body = new QStackedWidget;
    _spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(_spinnerPage);
    auto* spinner = new ProgressSpinner(ProgressSpinner::kDefaultSize, _spinnerPage);
    spinner->setObjectName(u"detailsLoading"_s);
    spinnerColumn->addWidget(spinner, 1, Qt::AlignCenter);
    _body->addWidget(_spinnerPage);
    _page = new PageScaffold(L10n::t(u"Call details"_s), _body);
    // Leaving by the back button reports whether anything was changed here. A successful cancel()
    // does not pass this way and writes the outcome itself.
    connect(_page->backButton(), &QToolButton::clicked, this, [this] { *_outcome = _changed; });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_page);
    ReloadKey::install(this, [this] { spawn(load()); });
    _show();
    spawn(load());
}

// Pushes the page and waits until it closes. Gives no value when `context` has no navigator, in
// which case no page is made.
QCoro::Task<std::optional<bool>> ScheduledCallDetailsScreen::show(ProviderScope& scope, QWidget* context,
                                                                  ScheduledCall call)
{
    PageNavigator* navigator = PageNavigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* page = new ScheduledCallDetailsScreen(scope, call);
    // Taken before the page is pushed, because the page may no longer exist once the wait ends;
    // the shared pointer keeps the outcome readable.
    const std::shared_ptr<std::optional<bool>> outcome = page->outcome();
    navigator->push(page);
    co_await schedule_parts::pageClosed(page);
    co_return *outcome;
}

// Fetches the call and its recipients again and redraws, with the spinner showing meanwhile. Loads
// may overlap, for instance when the reload key is used during an action, and only the newest one
// may change the screen.
QCoro::Task<> ScheduledCallDetailsScreen::load()
{
    const QPointer<ScheduledCallDetailsScreen> self(this);
    // Numbers this load. If load 1 is still waiting when load 2 starts, _loadAsked is 2, so the
    // answer to load 1 is dropped and the spinner stays until load 2 is answered.
    const int asked = ++_loadAsked;
    _loading = true;
    _show();
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    // A copy in the coroutine's frame, which stays valid for the whole wait even if _call is
    // replaced.
    const QString inviteId = _call.inviteId;
    const std::optional<ScheduledCallDetails> details = co_await repository->scheduledDetails(inviteId);
    // `self` has to be tested first, since _loadAsked is a member and cannot be read once the
    // screen is gone.
    if (!self || asked != _loadAsked)
        co_return;
    // Without an answer the call and recipients already held are kept, so the page comes back with
    // what it showed before.
    if (details) {
        _call = details->call;
        _recipients = details->recipients;
    }
    _loading = false;
    _show();
}

// Draws the page from the current state: the spinner while loading, otherwise a completely new
// content page. Nothing on the old page is updated in place, so pointers to its widgets must not
// be kept across a call.
void ScheduledCallDetailsScreen::_show()
{
    // removeWidget() only takes the page out of the stack and does not delete it, so it is retired
    // as well. The pointer is cleared because the loading branch returns without setting a new
    // one.
    if (_contentHost) {
        _body->removeWidget(_contentHost);
        schedule_parts::retire(_contentHost);
        _contentHost = nullptr;
    }
    if (_loading) {
        _body->setCurrentWidget(_spinnerPage);
        return;
    }
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"detailsPage"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::xl);
    column->setSpacing(Space::lg);

    auto* head = new QHBoxLayout;
    auto* title = new KitText(schedule_rules::shownTitle(_call.title), TextStyle::titleSmallBold,
                              &KitPalette::currentTitle, content);
    title->setObjectName(u"detailsTitle"_s);
    title->setHeading(true);
    head->addWidget(title, 1);
    head->addWidget(_statusPill(content), 0, Qt::AlignTop);
    column->addLayout(head);

    // A call without a local start gets neither the date line nor the line with its duration and
    // time zone.
    if (const std::optional<QDateTime> local = _call.localStart()) {
        column->addWidget(detailsLine(AppIcon::calendar, schedule_parts::longWhen(*local, u"  •  "_s),
                                      u"detailsWhen"_s, content));
        column->addWidget(detailsLine(AppIcon::schedule,
                                      QString::number(_call.durationMinutes) + u' ' + L10n::t(u"minutes"_s) +
                                          u"  •  "_s + _call.timeZoneId,
                                      u"detailsDuration"_s, content));
    }
    column->addWidget(_primaryActions(content));
    column->addWidget(_infoCard(content));
    column->addWidget(_invitees(content));

    auto* cancelButton = KitButton::text(L10n::t(u"Cancel call"_s), content);
    cancelButton->setIcon(AppIcon::icon(AppIcon::close, &detailsRed));
    cancelButton->setStyleSheet(u"color: %1;"_s.arg(detailsRed().name()));
    column->addWidget(_actionButton(cancelButton, u"detailsCancel"_s, [this] { return cancel(); }), 0,
                      Qt::AlignLeft);
    column->addStretch(1);
    scroll->setContent(new ContentWidthLimiter(content, ContentWidthLimiter::kPageMaxWidth));
    _contentHost = scroll;
    _body->addWidget(scroll);
    _body->setCurrentWidget(scroll);
}

// Ended is tested before live, so a call with both flags reads "Ended". _primaryActions() uses the
// same order, which keeps the pill and the buttons in agreement.
QWidget* ScheduledCallDetailsScreen::_statusPill(QWidget* parent) const
{
    QString text = L10n::t(u"Scheduled"_s);
    QColor color = KitPalette::current().primary;
    if (_call.isEnded) {
        text = L10n::t(u"Ended"_s);
        color = KitPalette::current().muted;
    } else if (_call.isLive) {
        text = L10n::t(u"Live"_s);
        color = detailsRed();
    }
    auto* pill = new AppPill(text, color, {}, parent);
    pill->setObjectName(u"detailsStatus"_s);
    return pill;
}

// Wires a button to an action that takes time and returns the same button, for adding to a layout.
// `objectName` is also the action's key in _running, so two actions that may run side by side need
// different names.
QPushButton* ScheduledCallDetailsScreen::_actionButton(QPushButton* button, const QString& objectName,
                                                       std::function<QCoro::Task<>()> act)
{
    button->setObjectName(objectName);
    // A page redrawn during an action gets new buttons. After an edit, for example, load() redraws
    // while "detailsEdit" is still in _running, so the new Edit button must start out disabled.
    button->setEnabled(!_running.contains(objectName));
    const QPointer<ScheduledCallDetailsScreen> self(this);
    connect(button, &QPushButton::clicked, this, [this, self, objectName, act] {
        if (_running.contains(objectName))
            return;
        _running << objectName;
        if (auto* b = findChild<QPushButton*>(objectName))
            b->setEnabled(false);
        // The lambda captures nothing and takes all it needs as parameters, which are copied into
        // the coroutine's frame. Captures would live in the temporary lambda object, which is gone
        // before the coroutine resumes. Holding `run` in the frame also keeps the action's own
        // captures alive.
        spawn([](QPointer<ScheduledCallDetailsScreen> screen, QString name,
                 std::function<QCoro::Task<>()> run) -> QCoro::Task<> {
            // Actions that end in load() wait for it here, so their button stays blocked until
            // that load returns too.
            co_await run();
            if (!screen)
                co_return;
            screen->_running.removeAll(name);
            // Looked up by name instead of using the clicked button, because the action may have
            // redrawn the page since. If no such button exists now, nothing happens.
            for (QPushButton* b : screen->findChildren<QPushButton*>(name))
                b->setEnabled(true);
        }(self, objectName, act));
    });
    return button;
}

// Builds the buttons that fit the call's status. An ended call offers only Re-send, a live one
// Join and End, and one that is neither offers Start now; the last two also get Copy link and
// Re-send.
QWidget* ScheduledCallDetailsScreen::_primaryActions(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"detailsActions"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    // Both looks of the button share the name "detailsResend", which is also its key in _running.
    // They never appear together, because the branch for an ended call returns early.
    auto resendButton = [&](QWidget* holder, bool outlined) {
        QPushButton* b = outlined ? KitButton::outlined(L10n::t(u"Re-send"_s), holder)
                                  : KitButton::text(L10n::t(u"Re-send"_s), holder);
        b->setIcon(AppIcon::icon(AppIcon::mail, [] { return KitPalette::current().primary; }));
        return _actionButton(b, u"detailsResend"_s, [this] { return resend(); });
    };
    if (_call.isEnded) {
        auto* ended = new KitCard(u"detailsEndedBox"_s, box);
        auto* row = new QHBoxLayout(ended);
        row->setContentsMargins(Space::lg, Space::md, Space::md, Space::md);
        row->addWidget(
            new AppIconView(AppIcon::checkCircle, IconSize::action, &KitPalette::currentMuted, ended));
        auto* text = new KitText(L10n::t(u"This call has ended."_s), TextStyle::body,
                                 &KitPalette::currentTitle, ended);
        text->setObjectName(u"detailsEndedText"_s);
        row->addWidget(text, 1);
        row->addWidget(resendButton(ended, false));
        column->addWidget(ended);
        return box;
    }
    auto* first = new QHBoxLayout;
    if (_call.isLive) {
        QPushButton* join = KitButton::filled(L10n::t(u"Join call"_s), box, AppIcon::videocam);
        first->addWidget(_actionButton(join, u"detailsJoin"_s, [this] { return startOrJoin(); }), 1);
        QPushButton* stop = KitButton::outlined(L10n::t(u"End"_s), box);
        stop->setIcon(AppIcon::icon(AppIcon::close, &detailsRed));
        stop->setStyleSheet(u"color: %1; border-color: %1;"_s.arg(detailsRed().name()));
        first->addWidget(_actionButton(stop, u"detailsEnd"_s, [this] { return end(); }));
    } else {
        QPushButton* start = KitButton::filled(L10n::t(u"Start now"_s), box, AppIcon::play);
        first->addWidget(_actionButton(start, u"detailsStart"_s, [this] { return startOrJoin(); }), 1);
    }
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    QPushButton* copy = KitButton::outlined(L10n::t(u"Copy link"_s), box);
    copy->setObjectName(u"detailsCopy"_s);
    copy->setIcon(AppIcon::icon(AppIcon::link, [] { return KitPalette::current().primary; }));
    // Connected directly and not through _actionButton(), since copying finishes within the click
    // and has nothing to block.
    connect(copy, &QPushButton::clicked, this, &ScheduledCallDetailsScreen::copyLink);
    second->addWidget(copy, 1);
    second->addWidget(resendButton(box, true), 1);
    // Depends on isStarted, not isLive: a call that was started but is neither live nor ended
    // shows Start now without Edit.
    if (!_call.isStarted) {
        QPushButton* change = KitButton::outlined(L10n::t(u"Edit"_s), box);
        change->setIcon(AppIcon::icon(AppIcon::edit, [] { return KitPalette::current().primary; }));
        second->addWidget(_actionButton(change, u"detailsEdit"_s, [this] { return edit(); }), 1);
    }
    column->addLayout(second);
    return box;
}

QWidget* ScheduledCallDetailsScreen::_infoCard(QWidget* parent)
{
    auto* card = new KitCard(u"detailsInfo"_s, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    column->setSpacing(Space::lg);
    // Adds a row with a glyph, a label and a value below it. `trailing` may be null, which leaves
    // the row without a button at its end.
    auto addRow = [&](AppGlyph glyph, const QString& label, const QString& value, const QString& name,
                      QWidget* trailing) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::md);
        row->addWidget(new AppIconView(glyph, IconSize::action, &KitPalette::currentMuted, card), 0,
                       Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new KitText(label, TextStyle::caption, &KitPalette::currentMuted, card));
        auto* text = new KitText(value, TextStyle::body, &KitPalette::currentTitle, card);
        text->setObjectName(name);
        text->setMaxLines(2);
        texts->addWidget(text);
        row->addLayout(texts, 1);
        if (trailing)
            row->addWidget(trailing);
        column->addLayout(row);
    };
    QToolButton* copy =
        schedule_parts::iconButton(u"detailsCopyLink"_s, AppIcon::copy, L10n::t(u"Copy link"_s), card);
    connect(copy, &QToolButton::clicked, this, &ScheduledCallDetailsScreen::copyLink);
    addRow(AppIcon::link, L10n::t(u"Join link"_s), _call.joinUrl, u"detailsJoinUrl"_s, copy);
    addRow(AppIcon::lock, L10n::t(u"PIN"_s), _call.pin.isEmpty() ? u"—"_s : _call.pin, u"detailsPin"_s,
           nullptr);
    addRow(AppIcon::group, L10n::t(u"Lobby"_s),
           _call.lobbyEnabled ? L10n::t(u"On — you admit each guest"_s)
                              : L10n::t(u"Off — guests join directly"_s),
           u"detailsLobby"_s, nullptr);
    return card;
}

// Builds the invitee list from _recipients, with the count in the heading. Once the call has ended
// the list is for reading only: the Add button and the remove buttons are left out.
QWidget* ScheduledCallDetailsScreen::_invitees(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    auto* head = new QHBoxLayout;
    auto* heading =
        new KitText(L10n::t(u"Invitees"_s) + u"  ("_s + QString::number(_recipients.size()) + u')',
                    TextStyle::bodySemibold, &KitPalette::currentTitle, box);
    heading->setObjectName(u"detailsInviteesHeading"_s);
    heading->setHeading(true);
    head->addWidget(heading, 1);
    if (!_call.isEnded) {
        QPushButton* add = KitButton::text(L10n::t(u"Add"_s), box);
        add->setIcon(AppIcon::icon(AppIcon::person, [] { return KitPalette::current().primary; }));
        head->addWidget(_actionButton(add, u"detailsAddInvitees"_s, [this] { return addInvitees(); }));
    }
    column->addLayout(head);
    if (_recipients.isEmpty()) {
        auto* none =
            new KitText(L10n::t(u"No one invited yet."_s), TextStyle::body, &KitPalette::currentMuted, box);
        none->setObjectName(u"detailsNoInvitees"_s);
        column->addWidget(none);
        return box;
    }
    auto* card = new KitCard(u"detailsRecipients"_s, box);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(Space::lg, Space::sm, Space::sm, Space::sm);
    rows->setSpacing(Space::sm);
    bool firstRow = true;
    for (const ScheduledRecipient& recipient : std::as_const(_recipients)) {
        // The divider goes before each row but the first, so three recipients get two dividers and
        // none hangs below the last.
        if (!firstRow) {
            auto* divider = new QFrame(card);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(u"color: %1;"_s.arg(KitPalette::current().outline.name()));
            rows->addWidget(divider);
        }
        firstRow = false;
        auto* line = new QWidget(card);
        line->setObjectName(u"detailsRecipient"_s);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::lg);
        row->addWidget(schedule_parts::glyphBadge(recipient.isInternal() ? AppIcon::person : AppIcon::mail,
                                                  kDetailsBadgeSize, line));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* shown = new KitText(recipient.display(), TextStyle::body, &KitPalette::currentTitle, line);
        shown->setObjectName(u"recipientDisplay"_s);
        shown->setMaxLines(1);
        texts->addWidget(shown);
        // The address gets a line of its own only beside a name, so a recipient with just one of
        // the two takes a single line.
        if (!recipient.name.isEmpty() && !recipient.email.isEmpty()) {
            auto* email = new KitText(recipient.email, TextStyle::caption, &KitPalette::currentMuted, line);
            email->setObjectName(u"recipientEmail"_s);
            email->setMaxLines(1);
            texts->addWidget(email);
        }
        row->addLayout(texts, 1);
        auto* tag = new AppPill(recipient.isInternal() ? L10n::t(u"Member"_s) : L10n::t(u"Guest"_s),
                                KitPalette::current().muted, {}, line);
        tag->setObjectName(u"recipientTag"_s);
        row->addWidget(tag);
        if (!_call.isEnded) {
            QPushButton* remove = KitButton::text(QString(), line);
            remove->setFixedSize(Size::iconButton, Size::iconButton);
            remove->setIcon(AppIcon::icon(AppIcon::close, &KitPalette::currentMuted));
            remove->setToolTip(L10n::t(u"Remove"_s));
            // The button shows only an icon, so its accessible name includes the recipient;
            // otherwise a screen reader would announce all the remove buttons alike.
            remove->setAccessibleName(L10n::t(u"Remove"_s) + u' ' + recipient.display());
            // Copied for the click handler, because load() replaces _recipients and
            // removeRecipient() takes entries out of it.
            const ScheduledRecipient who = recipient;
            // The id in the name gives each recipient a separate entry in _running, so removing
            // one does not block the buttons of the others.
            row->addWidget(_actionButton(remove, u"removeRecipient_"_s + recipient.id,
                                         [this, who] { return removeRecipient(who); }));
        }
        rows->addWidget(line);
    }
    column->addWidget(card);
    return box;
}

// Serves both Start now and Join call. The page is loaded again after hostCall() returns, since
// the call's status may have changed in the meantime.
QCoro::Task<> ScheduledCallDetailsScreen::startOrJoin()
{
    const QPointer<ScheduledCallDetailsScreen> self(this);
    co_await schedule_parts::hostCall(this, _scope, _call);
    if (!self)
        co_return;
    _changed = true;
    co_await load();
}

QCoro::Task<> ScheduledCallDetailsScreen::end()
{
    const QPointer<ScheduledCallDetailsScreen> self(this);
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    const bool ended = co_await repository->endScheduled(_call.inviteId);
    if (!self)
        co_return;
    _changed = true;
    schedule_parts::showMessage(this,
                                ended ? L10n::t(u"Call ended."_s) : L10n::t(u"Couldn’t end the call."_s));
    // Loads again whether or not the call could be ended, so the status shown comes from the
    // repository and is not assumed from the click.
    co_await load();
}

void ScheduledCallDetailsScreen::copyLink()
{
    QGuiApplication::clipboard()->setText(_call.joinUrl);
    schedule_parts::showMessage(this, L10n::t(u"Join link copied."_s));
}

// Neither sets _changed nor loads again, unlike the actions that touch the call or its invitees:
// the member only gets a message.
QCoro::Task<> ScheduledCallDetailsScreen::resend()
{
    const QPointer<ScheduledCallDetailsScreen> self(this);
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    const bool sent = co_await repository->resendScheduled(_call.inviteId, L10n::arabic());
    if (!self)
        co_return;
    schedule_parts::showMessage(this, sent ? L10n::t(u"Invitations re-sent."_s)
                                           : L10n::t(u"Couldn’t re-send. Please try again."_s));
}

QCoro::Task<> ScheduledCallDetailsScreen::edit()
{
    const QPointer<ScheduledCallDetailsScreen> self(this);
    const bool saved = co_await ScheduleCallScreen::edit(_scope, this, _call);
    // Leaving the form without saving ends here, with no message and no reload.
    if (!self || !saved)
        co_return;
    _changed = true;
    schedule_parts::showMessage(this, L10n::t(u"Call updated — everyone was re-notified."_s));
    // The form works on its own copy of the call, so the new values reach this page only through
    // the load.
    co_await load();
}

// Asks for confirmation, then revokes the call. On success the page closes itself; on failure it
// stays open with a message and the member can try again.
QCoro::Task<> ScheduledCallDetailsScreen::cancel()
{
    const QPointer<ScheduledCallDetailsScreen> self(this);
    const bool confirmed = co_await schedule_parts::confirmCancel(this);
    if (!self || !confirmed)
        co_return;
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    const bool cancelled = co_await repository->revoke(_call.inviteId);
    if (!self)
        co_return;
    // The outcome is set before the page is popped, because show() reads it once the page has
    // closed. It is true even if nothing else was changed here.
    if (cancelled) {
        *_outcome = true;
        PageNavigator::maybePop(this);
        co_return;
    }
    schedule_parts::showMessage(this, L10n::t(u"Couldn’t cancel. Please try again."_s));
}

// Takes the recipient by value, so that it lives in the coroutine's frame and can still be used
// after the wait. On success the entry is dropped from the list held here, which avoids a reload
// and its spinner.
QCoro::Task<> ScheduledCallDetailsScreen::removeRecipient(ScheduledRecipient recipient)
{
    const QPointer<ScheduledCallDetailsScreen> self(this);
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    const bool removed = co_await repository->removeRecipient(_call.inviteId, recipient.id);
    if (!self)
        co_return;
    if (!removed) {
        schedule_parts::showMessage(this, L10n::t(u"Couldn’t remove. Please try again."_s));
        co_return;
    }
    _changed = true;
    // Matched by id, since a load may have replaced the list during the wait. If the recipient is
    // already gone, nothing is removed.
    _recipients.removeIf([&](const ScheduledRecipient& r) { return r.id == recipient.id; });
    // During a load the spinner is up, and that load calls _show() when it finishes.
    if (!_loading)
        _show();
}

// Opens the sheet and waits for it to close. Gives the chosen invitees, or no value if the sheet
// was closed without Add.
QCoro::Task<std::optional<QList<ScheduledInvitee>>>
ScheduledCallDetailsScreen::askInvitees(ProviderScope& scope, QWidget* context)
{
    auto result = std::make_shared<std::optional<QList<ScheduledInvitee>>>();
    auto* sheet = new AddInviteesSheet(scope, result);
    QPointer<KitModalSheet> modal = KitModalSheet::open(context, sheet, KitSheetHeight::fitting(0.9));
    // The result is read only after this wait. Since it is shared with the sheet, it remains valid
    // when the sheet is destroyed.
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    co_return *result;
}

QCoro::Task<> ScheduledCallDetailsScreen::addInvitees()
{
    const QPointer<ScheduledCallDetailsScreen> self(this);
    const std::optional<QList<ScheduledInvitee>> chosen = co_await askInvitees(_scope, this);
    // Nothing is sent if the screen is gone, the sheet was closed without Add, or the list is
    // empty.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    const QList<ScheduledInvitee> invitees = *chosen;
    const bool added = co_await repository->addRecipients(_call.inviteId, invitees, L10n::arabic());
    if (!self)
        co_return;
    _changed = true;
    // The number is the count of invitees sent: two chosen gives "2 added and invited."
    schedule_parts::showMessage(this, added ? L10n::f(u"{0} added and invited."_s, {invitees.size()})
                                            : L10n::t(u"Couldn’t add. Please try again."_s));
    // The new entries are fetched instead of being appended here, because a row needs the
    // recipient's id for its remove button and the chosen invitees carry none.
    co_await load();
}

} // namespace quorvel
