/*
 * Builds a form that schedules a new guest call or, when handed an existing one, reschedules it.
 * The two static entry points push the page, wait for it to close and answer from a shared outcome
 * that submit() fills once the repository has agreed. User actions change plain fields such as the
 * start, duration, lobby and invitees, and the _show methods copy those into the widgets, so a
 * change needs its matching _show call to be seen. Title and agenda live in their widgets instead
 * and are read at submit. Edit mode builds no search, guest or chip widgets.
 */
#include "features/guest_schedule/ui/schedule_call_screen.h"

#include "core/l10n/l10n.h"
#include "core/platform/platform_registry.h"
#include "core/platform/time_zone.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_choice_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/date_time_picker.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_error_panel.h"
#include "core/widgets/kit_line_edit.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "core/widgets/toggle_switch.h"
#include "features/guest/guest_host_repository.h"
#include "features/guest/guest_providers.h"
#include "features/guest_schedule/ui/person_search.h"
#include "features/guest_schedule/ui/scheduling_parts.h"
#include "features/messaging/messaging_providers.h"
#include "features/messaging/messaging_repository.h"
#include "session/session_clock_provider.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The most the form's result box grows before it scrolls.
constexpr int kResultsMaxHeight = 240;
// The height counted for each result when _showResults sizes the box: 2 people give 120, 4 give
// the full 240, and from 5 on the box stays at 240 and scrolls.
constexpr int kResultRowHeight = 60;
constexpr int kPersonChipMaxWidth = 200;
constexpr int kGuestChipMaxWidth = 150;

// Takes the English text because that is what the translation is looked up by; upper-casing comes
// after the lookup, as doing it before would change the key.
AppSectionLabel* formSection(const QString& english, QWidget* parent)
{
    return new AppSectionLabel(L10n::t(english).toUpper(), parent);
}

// A rounded chip with a leading glyph, a cut label and a close button.
QWidget* formChip(AppGlyph glyph, const QString& label, int maxLabelWidth, const QString& objectName,
                  QWidget* extra, std::function<void()> onClose)
{
    auto* chip = new KitCard;
    chip->setObjectName(objectName);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(Space::md, Space::xs, Space::xs, Space::xs);
    row->setSpacing(Space::xs);
    row->addWidget(new AppIconView(glyph, IconSize::small, &KitPalette::currentMuted, chip));
    auto* text = new KitText(label, TextStyle::caption, &KitPalette::currentTitle, chip);
    text->setObjectName(u"chipLabel"_s);
    text->setMaxLines(1);
    text->setMaximumWidth(maxLabelWidth);
    row->addWidget(text);
    // The caller may build the extra widget without a parent; from here the chip owns it. Null
    // means the chip has only its label and close button.
    if (extra) {
        extra->setParent(chip);
        row->addWidget(extra);
    }
    QToolButton* close =
        schedule_parts::iconButton(u"chipRemove"_s, AppIcon::close, L10n::t(u"Remove"_s), chip);
    // The chip is the connection's context, so the callback is dropped together with the chip.
    QObject::connect(close, &QToolButton::clicked, chip, std::move(onClose));
    row->addWidget(close);
    return chip;
}

} // namespace

// Builds the widgets first, then fills them from the fields. The scope is kept by reference and
// must outlive the page, since the search and submit() read repositories from it later.
ScheduleCallScreen::ScheduleCallScreen(ProviderScope& scope, std::optional<ScheduledCall> existing,
                                       QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _clock(*scope.read(sessionClockProvider))
    , _existing(std::move(existing))
{
    setObjectName(u"scheduleCallScreen"_s);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::xl);
    column->setSpacing(Space::md);

    column->addWidget(formSection(u"Title"_s, content));
    _title = kitLineEdit(u"scheduleTitle"_s, L10n::t(u"e.g. Quorvel demo for Acme"_s), Qt::ImhNone, content);
    column->addWidget(_title);

    column->addWidget(formSection(u"When"_s, content));
    _whenRow = new TapCard(TapCard::Look::card, content);
    _whenRow->setObjectName(u"scheduleWhen"_s);
    auto* whenLine = new QHBoxLayout(_whenRow);
    whenLine->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    whenLine->addWidget(new AppIconView(
        AppIcon::calendar, IconSize::action, [] { return KitPalette::current().primary; }, _whenRow));
    _whenText = new KitText(QString(), TextStyle::body, &KitPalette::currentTitle, _whenRow);
    _whenText->setObjectName(u"scheduleWhenText"_s);
    whenLine->addWidget(_whenText, 1);
    whenLine->addWidget(
        new AppIconView(AppIcon::chevronForward, IconSize::small, &KitPalette::currentMuted, _whenRow));
    // The time, duration and lobby handlers each ignore clicks while a save is running, so these
    // values stay as they were sent until the answer is in.
    connect(_whenRow, &QAbstractButton::clicked, this, [this] {
        if (!_saving)
            spawn(pickDateTime());
    });
    column->addWidget(_whenRow);

    auto* durations = new QHBoxLayout;
    durations->setSpacing(Space::sm);
    // Chips are appended in the order of kDurations; _showDurations pairs the two lists by index
    // and depends on it.
    for (int minutes : schedule_rules::kDurations) {
        auto* chip = new AppChoiceChip(schedule_rules::durationLabel(minutes), content);
        chip->setObjectName(u"duration_"_s + QString::number(minutes));
        connect(chip, &QAbstractButton::clicked, this, [this, minutes] {
            if (!_saving)
                setDuration(minutes);
        });
        durations->addWidget(chip);
        _durationChips.append(chip);
    }
    durations->addStretch(1);
    column->addLayout(durations);

    _zoneText = new KitText(QString(), TextStyle::caption, &KitPalette::currentMuted, content);
    _zoneText->setObjectName(u"scheduleTimeZone"_s);
    column->addWidget(_zoneText);

    column->addWidget(formSection(u"Agenda"_s, content));
    _agenda = new QPlainTextEdit(content);
    _agenda->setObjectName(u"scheduleAgenda"_s);
    _agenda->setPlaceholderText(L10n::t(
        u"One item per line, e.g.\nWelcome & introductions\nProduct overview\nQuestions & next steps"_s));
    _agenda->setAccessibleName(L10n::t(u"Agenda"_s));
    // Sizes follow the font: with a line spacing of 20 the field is between 60 and 160 high, plus
    // Space::xl in both cases, and scrolls beyond that.
    const int line = _agenda->fontMetrics().lineSpacing();
    _agenda->setMinimumHeight(line * 3 + Space::xl);
    _agenda->setMaximumHeight(line * 8 + Space::xl);
    column->addWidget(_agenda);
    column->addWidget(new KitText(L10n::t(u"Shown in the invitation email as a numbered agenda."_s),
                                  TextStyle::caption, &KitPalette::currentMuted, content));

    _inviteesLabel = formSection(u"Invitees"_s, content);
    _inviteesLabel->setObjectName(u"scheduleInviteesLabel"_s);
    column->addWidget(_inviteesLabel);
    // An existing call's invitees are not edited here, so this branch leaves the search and guest
    // widgets out. Methods that also run in edit mode, such as _showResults and _showChips, test
    // for them before use.
    if (isEdit()) {
        auto* note =
            new KitText(L10n::t(u"Manage invitees (add / remove) from the call details screen. Saving here "
                                u"re-notifies everyone already invited."_s),
                        TextStyle::body, &KitPalette::currentMuted, content);
        note->setObjectName(u"scheduleEditNote"_s);
        column->addWidget(note);
    } else {
        // The repository is read from the scope at each search, and the local shared pointer keeps
        // it alive until the answer is in. The query is taken by value because the coroutine still
        // needs it after suspending.
        _search = new PersonSearch(
            [&scope = _scope](QString query, int limit) -> QCoro::Task<QList<ChatContact>> {
                std::shared_ptr<MessagingRepository> people = scope.read(messagingRepositoryProvider);
                co_return co_await people->contacts(query, limit);
            },
            schedule_rules::kFormSearchLimit, _clock, this);
        // Fires at the start of a search as well as at its end, which is how the spinner gets
        // shown and hidden.
        connect(_search, &PersonSearch::changed, this, &ScheduleCallScreen::_showResults);
        auto* searchRow = new QHBoxLayout;
        _searchField = kitLineEdit(u"scheduleSearch"_s, L10n::t(u"Search members to invite"_s), Qt::ImhNone,
                                   content, AppIcon::search);
        connect(_searchField, &QLineEdit::textChanged, _search, &PersonSearch::setText);
        searchRow->addWidget(_searchField, 1);
        _searching = new ProgressSpinner(IconSize::action, content);
        _searching->setObjectName(u"scheduleSearching"_s);
        _searching->hide();
        searchRow->addWidget(_searching);
        column->addLayout(searchRow);

        _resultsBox = new KitScrollArea(content);
        _resultsBox->setObjectName(u"scheduleResults"_s);
        _resultsBox->setMaximumHeight(kResultsMaxHeight);
        auto* resultsHost = new KitCard;
        _results = new QVBoxLayout(resultsHost);
        _results->setContentsMargins(0, Space::xs, 0, Space::xs);
        _results->setSpacing(0);
        static_cast<KitScrollArea*>(_resultsBox)->setContent(resultsHost);
        _resultsBox->hide();
        column->addWidget(_resultsBox);

        auto* emailRow = new QHBoxLayout;
        _email = kitLineEdit(u"scheduleGuestEmail"_s, L10n::t(u"Add a guest by email"_s),
                             Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText, content, AppIcon::mail);
        // Return in the field and the add button run the same method, so both go through the same
        // check for a valid and new address.
        connect(_email, &QLineEdit::returnPressed, this, &ScheduleCallScreen::addExternalEmail);
        emailRow->addWidget(_email, 1);
        QToolButton* add =
            schedule_parts::iconButton(u"scheduleAddGuest"_s, AppIcon::add, L10n::t(u"Add guest"_s), content,
                                       [] { return KitPalette::current().primary; });
        connect(add, &QToolButton::clicked, this, &ScheduleCallScreen::addExternalEmail);
        emailRow->addWidget(add);
        column->addLayout(emailRow);

        _chips = new QWidget(content);
        _chips->setObjectName(u"scheduleChips"_s);
        column->addWidget(_chips);
        _chips->hide();
    }

    auto* lobbyRow = new QHBoxLayout;
    auto* lobbyTexts = new QVBoxLayout;
    lobbyTexts->setSpacing(Space::xxs);
    lobbyTexts->addWidget(
        new KitText(L10n::t(u"Admit from a lobby"_s), TextStyle::body, &KitPalette::currentTitle, content));
    lobbyTexts->addWidget(new KitText(L10n::t(u"You let each guest in before they join."_s),
                                      TextStyle::caption, &KitPalette::currentMuted, content));
    lobbyRow->addLayout(lobbyTexts, 1);
    _lobbySwitch = new ToggleSwitch(content);
    _lobbySwitch->setObjectName(u"scheduleLobby"_s);
    _lobbySwitch->setAccessibleName(L10n::t(u"Admit from a lobby"_s));
    // The field _lobby decides, not the switch: it is flipped only when no save is running, then
    // written back to the switch. A click during a save therefore ends with the switch showing the
    // old value.
    connect(_lobbySwitch, &QAbstractButton::clicked, this, [this] {
        if (!_saving)
            _lobby = !_lobby;
        _lobbySwitch->setChecked(_lobby);
    });
    lobbyRow->addWidget(_lobbySwitch);
    column->addLayout(lobbyRow);

    _errorBox = new KitErrorPanel(content);
    _errorBox->setObjectName(u"scheduleError"_s);
    column->addWidget(_errorBox);

    auto* submitRow = new QHBoxLayout;
    // Created without a label; _showSaving sets text and icon, for the idle state as well.
    _submit = KitButton::filled(QString(), content);
    _submit->setObjectName(u"scheduleSubmit"_s);
    connect(_submit, &QPushButton::clicked, this, [this] { spawn(submit()); });
    // Not kept in a field: _showSaving finds this spinner by its object name, so the name must
    // stay the same in both places.
    auto* saving = new ProgressSpinner(IconSize::action, content);
    saving->setObjectName(u"scheduleSaving"_s);
    saving->hide();
    submitRow->addWidget(saving);
    submitRow->addWidget(_submit, 1);
    column->addLayout(submitRow);
    column->addStretch(1);

    auto* scroll = new KitScrollArea;
    scroll->setContent(new ContentWidthLimiter(content, ContentWidthLimiter::kPageMaxWidth));
    auto* page =
        new PageScaffold(isEdit() ? L10n::t(u"Reschedule call"_s) : L10n::t(u"Schedule a call"_s), scroll);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    // Has to come after the widgets exist, as it writes title and agenda into them, and before the
    // _show calls below, which read the start, duration and lobby it sets.
    if (isEdit())
        _fillFromExisting();
    _showWhen();
    _showDurations();
    _showInviteeCount();
    _lobbySwitch->setChecked(_lobby);
    _zoneText->setText(L10n::t(u"Time zone"_s) + u": "_s + _timeZone);
    _showSaving();
    // Started last because the task runs at once up to its first wait and may write to _zoneText.
    // Until it answers, the form shows and would send the zone it already has.
    spawn(_resolveTz());
}

ScheduleCallScreen::~ScheduleCallScreen() = default;

// Completes when the page has closed, with the scheduled call if submit() stored one. Without a
// navigator around the context there is nowhere to show the page, and the result is empty at once.
QCoro::Task<std::optional<ScheduledCall>> ScheduleCallScreen::scheduleNew(ProviderScope& scope,
                                                                          QWidget* context)
{
    PageNavigator* navigator = PageNavigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* page = new ScheduleCallScreen(scope);
    // Taken before the page is shown: the page may be gone once pageClosed completes, while this
    // shared pointer keeps the outcome readable.
    const std::shared_ptr<Outcome> outcome = page->outcome();
    navigator->push(page);
    co_await schedule_parts::pageClosed(page);
    co_return outcome->scheduled;
}

// The edit counterpart of scheduleNew: true only if the server accepted the changes. The call is
// taken by value and copied into the page, so the form does not depend on the caller's object.
QCoro::Task<bool> ScheduleCallScreen::edit(ProviderScope& scope, QWidget* context, ScheduledCall call)
{
    PageNavigator* navigator = PageNavigator::of(context);
    if (!navigator)
        co_return false;
    auto* page = new ScheduleCallScreen(scope, call);
    const std::shared_ptr<Outcome> outcome = page->outcome();
    navigator->push(page);
    co_await schedule_parts::pageClosed(page);
    co_return outcome->saved;
}

// Replaces the form's time zone with the device's. Without a platform service, on an exception or
// for an empty answer, the zone the form already has stays in use.
QCoro::Task<> ScheduleCallScreen::_resolveTz()
{
    // A call that already names its zone keeps it, so rescheduling from a device in another zone
    // does not change the zone sent with the call.
    if (_existing && !_existing->timeZoneId.isEmpty())
        co_return;
    std::shared_ptr<TimeZone> zone = PlatformRegistry::instance().get<TimeZone>();
    if (!zone)
        co_return;
    // The page can be closed during the wait; the pointer then turns null and no member may be
    // touched.
    const QPointer<ScheduleCallScreen> self(this);
    QString id;
    try {
        id = co_await zone->localTimezone();
    } catch (...) {
        // The zone stays as it is.
        co_return;
    }
    if (!self || id.isEmpty())
        co_return;
    _timeZone = id;
    _zoneText->setText(L10n::t(u"Time zone"_s) + u": "_s + _timeZone);
}

// For edit mode only, since it dereferences _existing without a test. The invitees are not copied,
// so the selected people and guests stay empty.
void ScheduleCallScreen::_fillFromExisting()
{
    const ScheduledCall& call = *_existing;
    _title->setText(call.title);
    _agenda->setPlainText(call.agenda);
    // The form works in local time throughout; submit() converts the start to UTC just before
    // sending.
    _start = call.localStart();
    _duration = call.durationMinutes;
    _lobby = call.lobbyEnabled;
    if (!call.timeZoneId.isEmpty())
        _timeZone = call.timeZoneId;
}

const QList<ChatContact>& ScheduleCallScreen::searchResults() const
{
    // Returned by reference, so the empty list must outlive the call; a static one does.
    static const QList<ChatContact> none;
    return _search ? _search->results() : none;
}

// The keys come in the order in which the people were selected.
QStringList ScheduleCallScreen::selectedKeys() const
{
    QStringList keys;
    for (const auto& [key, person] : _selected)
        keys << key;
    return keys;
}

// Opens the picker on the current choice, or an hour from now when there is none: at 23:30 that is
// 00:30 on the next day. Cancelling leaves the previous choice untouched.
QCoro::Task<> ScheduleCallScreen::pickDateTime()
{
    const QPointer<ScheduleCallScreen> self(this);
    const QDateTime now = _clock.now().toLocalTime();
    const QDateTime initial = _start ? *_start : now.addSecs(3600);
    // The first day is taken from a minute ago, so at 00:00:30 the day before can still be picked.
    // A start in the past opens on today but keeps its time of day: yesterday 15:00 is offered as
    // today 15:00, and submit() still checks the result.
    const DatePickRequest day{.title = {},
                              .first = now.addSecs(-60).date(),
                              .last = now.addDays(schedule_rules::kPickableDaysAhead).date(),
                              .initial = initial < now ? now.date() : initial.date()};
    const std::optional<QDateTime> picked = co_await pickDateAndTime(this, day, initial.time());
    if (!self || !picked)
        co_return;
    // Rebuilt from hour and minute alone, so 14:05:37 becomes 14:05:00. Built without a zone, the
    // value is local time.
    _start = QDateTime(picked->date(), QTime(picked->time().hour(), picked->time().minute()));
    _showWhen();
    _setError({});
}

void ScheduleCallScreen::setDuration(int minutes)
{
    _duration = minutes;
    _showDurations();
}

// Selects a person or, if the same key is already selected, takes the person out. Result rows and
// person chips both call this. The selection changes before the two redraws because both are drawn
// from it.
void ScheduleCallScreen::toggleInternal(const ChatContact& person)
{
    const QString key = schedule_rules::formKey(person);
    const auto at =
        std::find_if(_selected.begin(), _selected.end(), [&](const auto& e) { return e.first == key; });
    if (at != _selected.end())
        _selected.erase(at);
    else
        _selected.append({key, person});
    _showResults();
    _showChips();
}

// Adds the typed address as an outside guest. An implausible address stays in the field so that it
// can be corrected; an accepted or already listed one is cleared from it.
void ScheduleCallScreen::addExternalEmail()
{
    const QString text = _email->text().trimmed();
    if (text.isEmpty())
        return;
    if (!schedule_rules::plausibleEmail(text)) {
        _setError(L10n::t(u"Enter a valid email address."_s));
        return;
    }
    // Addresses that differ only in upper and lower case count as the same guest, and the first
    // spelling is kept.
    const bool known = std::any_of(_guests.begin(), _guests.end(), [&](const schedule_rules::FormGuest& g) {
        return g.email.compare(text, Qt::CaseInsensitive) == 0;
    });
    _email->clear();
    if (known)
        return;
    // A new guest starts with the language the app is shown in; the chip's two language buttons
    // can change it afterwards.
    _guests.append({.email = text, .lang = L10n::arabic() ? u"ar"_s : u"en"_s});
    _setError({});
    _showChips();
}

// Matches the address exactly, which works because the chip hands back the stored spelling. The
// chips are rebuilt so that the newly chosen language is marked.
void ScheduleCallScreen::setGuestLanguage(const QString& email, const QString& lang)
{
    for (schedule_rules::FormGuest& guest : _guests) {
        if (guest.email == email)
            guest.lang = lang;
    }
    _showChips();
}

void ScheduleCallScreen::removeGuest(const QString& email)
{
    _guests.removeIf([&](const schedule_rules::FormGuest& g) { return g.email == email; });
    _showChips();
}

// Drops the form's own keys and passes the bare contacts, in the order of selection, with the
// outside guests to the shared rules, which make the list to send.
QList<ScheduledInvitee> ScheduleCallScreen::buildInvitees() const
{
    QList<ChatContact> people;
    for (const auto& [key, person] : _selected)
        people << person;
    return schedule_rules::buildInvitees(people, _guests);
}

// Checks the start, locks the form, sends one request and then either closes the page or unlocks
// it with a message. The checks run before _saving is set, so an early return leaves the form
// usable.
QCoro::Task<> ScheduleCallScreen::submit()
{
    if (_saving)
        co_return;
    if (!_start) {
        _setError(L10n::t(u"Pick a date and time for the call."_s));
        co_return;
    }
    const QDateTime startUtc = _start->toUTC();
    // Both sides are compared as points in time, whatever zone they are held in. A start exactly
    // kMinimumLead from now passes; one second earlier is refused.
    if (startUtc < _clock.now().addSecs(schedule_rules::kMinimumLead.count())) {
        _setError(L10n::t(u"Pick a time in the future."_s));
        co_return;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Set before the first wait, so that a second press during the request returns at the top
    // instead of sending the call twice.
    _saving = true;
    _setError({});
    _showSaving();
    // A title of nothing but spaces counts as empty and is replaced by the translated default.
    const QString typed = _title->text().trimmed();
    const QString title = typed.isEmpty() ? L10n::t(u"Quorvel call"_s) : typed;
    const QString agenda = _agenda->toPlainText().trimmed();
    const bool arabic = L10n::arabic();
    const QPointer<ScheduleCallScreen> self(this);
    // The local shared pointer keeps the repository alive for the request even if the page is
    // closed meanwhile.
    std::shared_ptr<GuestHostRepository> repository = _scope.read(guestHostRepositoryProvider);
    if (!isEdit()) {
        const QList<ScheduledInvitee> invitees = buildInvitees();
        const std::optional<ScheduledCall> made = co_await repository->scheduleCall(
            title, startUtc, _duration, _timeZone, _lobby, arabic, agenda, invitees);
        // Nothing of the page may be used before this test, not even _outcome, as the page may
        // have been destroyed during the request.
        if (!self)
            co_return;
        if (made) {
            // Stored before the page is popped, because the caller waiting for the page to close
            // reads it next. _saving stays true, so the button remains disabled while the page
            // goes away.
            _outcome->scheduled = made;
            PageNavigator::maybePop(this);
            co_return;
        }
        _saving = false;
        _showSaving();
        _setError(L10n::t(u"Couldn’t schedule the call. Please check your connection and try again."_s));
        co_return;
    }
    // Rescheduling sends no invitees; apart from the invitation's id it carries the same form
    // values as a new call.
    const QString inviteId = _existing->inviteId;
    const bool saved = co_await repository->reschedule(inviteId, title, startUtc, _duration, _timeZone,
                                                       _lobby, arabic, agenda);
    if (!self)
        co_return;
    if (saved) {
        _outcome->saved = true;
        PageNavigator::maybePop(this);
        co_return;
    }
    _saving = false;
    _showSaving();
    _setError(L10n::t(u"Couldn’t save the changes. Please try again."_s));
}

// Shows a message, or clears the last one when given an empty text.
void ScheduleCallScreen::_setError(const QString& error)
{
    _error = error;
    _errorBox->setText(error);
}

void ScheduleCallScreen::_showWhen()
{
    if (!_start) {
        _whenText->setText(L10n::t(u"Choose date & time"_s));
        _whenText->setColor(&KitPalette::currentMuted);
    } else {
        _whenText->setText(schedule_parts::longWhen(*_start, u" • "_s));
        _whenText->setColor(&KitPalette::currentTitle);
    }
    // Read back from the label, so it must follow the text change above; a screen reader then
    // hears the heading together with the chosen time or the prompt.
    _whenRow->setAccessibleName(L10n::t(u"When"_s) + u' ' + _whenText->text());
}

// At most one chip matches as long as the durations differ. An existing call with a duration
// outside kDurations marks none, yet keeps its own value until a chip is pressed.
void ScheduleCallScreen::_showDurations()
{
    for (int i = 0; i < _durationChips.size(); ++i)
        _durationChips[i]->setSelected(schedule_rules::kDurations[size_t(i)] == _duration);
}

// Rebuilds the rows from scratch, both when the search changes and when a person is toggled, so
// that each row's chosen mark agrees with the selection.
void ScheduleCallScreen::_showResults()
{
    if (!_search)
        return;
    _searching->setVisible(_search->isSearching());
    schedule_parts::clearLayout(_results);
    for (const ChatContact& person : _search->results())
        _results->addWidget(_resultRow(person));
    // As tall as its rows, up to the most it grows before scrolling.
    _resultsBox->setMinimumHeight(qMin(kResultsMaxHeight, int(_search->results().size()) * kResultRowHeight));
    _resultsBox->setVisible(!_search->results().isEmpty());
}

// The click handler holds its own copy of the person, because the next search replaces the list
// this reference points into.
QWidget* ScheduleCallScreen::_resultRow(const ChatContact& person)
{
    const QString key = schedule_rules::formKey(person);
    const bool chosen =
        std::any_of(_selected.begin(), _selected.end(), [&](const auto& e) { return e.first == key; });
    return schedule_parts::personResultRow(
        u"scheduleResult"_s, schedule_parts::badgeInitials(person.initials, person.fullName), person.fullName,
        person.email, chosen, [this, person] { toggleInternal(person); });
}

// Closing the chip uses the same toggle as the result row: the person is selected while the chip
// exists, so toggling removes them. The key is worked out again there. Without a full name the
// label is the e-mail address.
QWidget* ScheduleCallScreen::_personChip(const QString& key, const ChatContact& person)
{
    Q_UNUSED(key);
    const QString label = person.fullName.isEmpty() ? person.email : person.fullName;
    return formChip(AppIcon::person, label, kPersonChipMaxWidth, u"schedulePersonChip"_s, nullptr,
                    [this, person] { toggleInternal(person); });
}

QWidget* ScheduleCallScreen::_guestChip(const schedule_rules::FormGuest& guest)
{
    // Has no parent yet; formChip places it in the chip and so hands over ownership.
    auto* languages = new QWidget;
    auto* pair = new QHBoxLayout(languages);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(Space::xxs);
    for (const auto& [code, label] : {QPair<QString, QString>{u"en"_s, u"EN"_s}, {u"ar"_s, u"عربي"_s}}) {
        auto* part = new AppChoiceChip(label, languages);
        part->setObjectName(u"guestLang_"_s + code);
        part->setSelected(guest.lang == code);
        // Copied for the handlers, as the guest is a reference into _guests, which changes when
        // guests are added or removed.
        const QString email = guest.email;
        const QString lang = code;
        connect(part, &QAbstractButton::clicked, this,
                [this, email, lang] { setGuestLanguage(email, lang); });
        pair->addWidget(part);
    }
    const QString email = guest.email;
    return formChip(AppIcon::mail, guest.email, kGuestChipMaxWidth, u"scheduleGuestChip"_s, languages,
                    [this, email] { removeGuest(email); });
}

// The count comes before the test for _chips, so the heading is updated even in edit mode, where
// there are no chips. People are listed first, then outside guests.
void ScheduleCallScreen::_showChips()
{
    _showInviteeCount();
    if (!_chips)
        return;
    QList<QWidget*> chips;
    for (const auto& [key, person] : _selected)
        chips << _personChip(key, person);
    for (const schedule_rules::FormGuest& guest : std::as_const(_guests))
        chips << _guestChip(guest);
    schedule_parts::setFlowChildren(_chips, chips);
}

// Counts people and guests together: 2 people and 1 guest give the heading with (3) after it,
// while none gives the plain heading without a number.
void ScheduleCallScreen::_showInviteeCount()
{
    const qsizetype count = _selected.size() + _guests.size();
    QString label = L10n::t(u"Invitees"_s).toUpper();
    if (count >= 1)
        label += u"  ("_s + QString::number(count) + u')';
    _inviteesLabel->setText(label);
}

// Brings spinner, button state, label and icon in line with _saving, so it must be called after
// each change of that flag. The spinner is looked up by name and used without a null test.
void ScheduleCallScreen::_showSaving()
{
    auto* spinner = findChild<ProgressSpinner*>(u"scheduleSaving"_s);
    spinner->setVisible(_saving);
    _submit->setEnabled(!_saving);
    if (_saving) {
        _submit->setText(L10n::t(u"Saving…"_s));
        _submit->setIcon({});
        return;
    }
    // "&" would mark a shortcut: doubled, it shows as itself.
    const QString label = isEdit() ? L10n::t(u"Save changes"_s) : L10n::t(u"Schedule & send invites"_s);
    _submit->setText(QString(label).replace(u'&', u"&&"_s));
    _submit->setIcon(AppIcon::icon(isEdit() ? AppIcon::save : AppIcon::send,
                                   [] { return KitPalette::current().onPrimary; }));
}

} // namespace quorvel
