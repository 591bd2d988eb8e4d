/*
 * Shows a form for creating, editing or viewing an action and hands the outcome back as a draft.
 * The constructor builds the header, form and footer first and then fills their widgets from the
 * initial draft, because the fill needs the pointers that the form sets. Dates, assignee and
 * sharing live in members that the _show methods copy to the labels, while the texts, the reminder
 * and the status are read from their widgets on saving. save() stores the result and emits
 * finished, the same signal that closing emits without a result. showActionItemDialog puts the
 * sheet in a modal and waits for it to close.
 */
#include "features/actions/ui/action_item_sheet.h"

#include "core/errors/or_fallback.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/date_time_picker.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/kit_accessibility.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "domain/action_status.h"
#include "domain/meeting_dates.h"
#include "features/actions/actions_providers.h"
#include "features/actions/assignee_search.h"
#include "features/actions/ui/assignee_picker.h"
#include "session/session_clock_provider.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kMinTextLines = 2;
constexpr int kMaxTextLines = 4;
// Noon keeps a picked day the same calendar day in UTC across the zones people live in.
const QTime kPickedTime(12, 0);

// Gives a function rather than a colour, so the palette is looked up whenever the function is
// called and not fixed when the text is created.
KitText::ColorFn titleColour()
{
    return [] { return KitPalette::current().title; };
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(u"color: palette(mid);"_s);
    return line;
}

KitText* label(const QString& text)
{
    return new KitText(text, TextStyle::labelSemibold, titleColour());
}

// A bordered, tappable line: an icon, a text that takes the width, and a trailing icon.
class SheetTile : public QAbstractButton {
public:
    SheetTile(AppIcon::Glyph lead, AppIcon::Glyph trail, KitText* text, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        KitAccessibility::install();
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
        row->setSpacing(Space::mdPlus);
        // The order of this list is the order on screen. The text is recognised by its pointer and
        // takes all the spare width.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 new AppIconView(lead, IconSize::medium, KitPalette::currentMuted), text,
                 new AppIconView(trail, IconSize::medium, KitPalette::currentMuted)}) {
            // Lets presses through to the tile; otherwise a child under the pointer would be the
            // one to receive them and could keep the click from the button.
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(w, w == text ? 1 : 0);
        }
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // Draws the frame and hover tint alone, since the icons and text are child widgets that paint
    // themselves on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const KitPalette& palette = KitPalette::current();
        p.setPen(QPen(hasFocus() ? palette.primary : palette.outline, 1));
        p.setBrush(isEnabled() && underMouse() ? KitPalette::tint(palette.primary, 0.05)
                                               : QColor(Qt::transparent));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::mdPlus, Radius::mdPlus);
    }

    void changeEvent(QEvent* event) override
    {
        // The base class handles the event first, so its own reaction to being enabled or disabled
        // is kept.
        QAbstractButton::changeEvent(event);
        // Tiles are created enabled and disabled afterwards for a read-only sheet, so the hand
        // cursor set in the constructor has to be taken back here.
        if (event->type() == QEvent::EnabledChange)
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
};

QPlainTextEdit* textArea(const QString& initial, const QString& hint, bool readOnly)
{
    auto* edit = new QPlainTextEdit(initial);
    edit->setPlaceholderText(hint);
    edit->setReadOnly(readOnly);
    // Tab moves on to the next field instead of entering a tab character, which keeps the form
    // usable from the keyboard.
    edit->setTabChangesFocus(true);
    const int line = edit->fontMetrics().lineSpacing();
    // The frame and the document margin take space on both sides. With a line of 18, a frame of 1
    // and a margin of 4 this is 10, so the height ranges from 2 × 18 + 10 = 46 to 4 × 18 + 10 =
    // 82; longer text scrolls.
    const int frame = 2 * (edit->frameWidth() + int(edit->document()->documentMargin()));
    edit->setMinimumHeight(kMinTextLines * line + frame);
    edit->setMaximumHeight(kMaxTextLines * line + frame);
    return edit;
}

} // namespace

const QList<int>& ActionItemSheet::reminderChoices()
{
    // The order matters: the reminder box lists "No reminder" first and then these, so a choice at
    // position i here is entry i + 1 there.
    static const QList<int> choices{1, 2, 3, 7, 14};
    return choices;
}

QDate ActionItemSheet::firstPickableDay(QDate today)
{
    // On 5 March 2026 the first day offered is 1 January 2024 and the last is 1 January 2031. Both
    // move with the year of `today`, not with the day.
    return QDate(today.year() - 2, 1, 1);
}

QDate ActionItemSheet::lastPickableDay(QDate today)
{
    return QDate(today.year() + 5, 1, 1);
}

ActionItemSheet::ActionItemSheet(const ActionItemDialogOptions& options, Clock& clock,
                                 DirectoryLoader directory, QWidget* parent)
    : QWidget(parent)
    , _clock(clock)
    , _directory(std::move(directory))
    , _readOnly(options.readOnly)
{
    setObjectName(u"actionItemSheet"_s);
    const ActionItemDraft initial = options.initial.value_or(ActionItemDraft());
    const QDateTime now = clock.now().toLocalTime();
    _initialStatus = initial.status;
    _assigneeName = initial.assignedToName;
    _assigneeEmail = initial.assignedToEmail;
    // A missing due date is counted from the current time. The cast comes before the
    // multiplication, so the seconds are computed in 64 bits.
    _due = initial.dueDate.isValid() ? initial.dueDate : now.addSecs(qint64(kDaysUntilDefaultDue) * 86400);
    _asOf = initial.asOf.isValid() ? initial.asOf : now;
    _shared = initial.sharedWithAll;

    const QString title = options.readOnly ? L10n::t(u"Action details"_s)
                          : options.isEdit ? L10n::t(u"Edit action"_s)
                                           : L10n::t(u"New action"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header(title));
    column->addWidget(divider());
    auto* scroll = new KitScrollArea;
    // Creates the widgets that the lines below fill in, so it has to run before them.
    scroll->setContent(_form(options));
    column->addWidget(scroll, 1);
    column->addWidget(divider());
    column->addWidget(_footer(options.readOnly, options.isEdit));

    _details->setPlainText(initial.text);
    _notes->setPlainText(initial.progressNotes);
    // indexOf gives -1 for a number that is not offered, so 3 days becomes 2 + 1 = 3, while 5 days
    // becomes -1 + 1 = 0, the "No reminder" entry.
    const int reminderIndex =
        initial.reminderDaysBefore ? int(reminderChoices().indexOf(*initial.reminderDaysBefore)) + 1 : 0;
    _reminder->setCurrentIndex(std::max(0, reminderIndex));
    // The draft may hold a status that the box doesn't list, so the normalised form is looked up.
    // The original stays in _initialStatus for save() to compare with.
    _statusBox->setCurrentIndex(
        int(meetingActionStatusChoices().indexOf(normalizeMeetingActionStatus(initial.status))));
    // Connected after the initial text is set, so only later changes count as edits.
    connect(_details, &QPlainTextEdit::textChanged, this, &ActionItemSheet::_detailsEdited);
    // The labels were created without text; these three calls bring them in line with the members
    // set above.
    _showAssignee();
    _showDates();
    _showAccess();
    // Deferred to the next turn of the event loop, because the sheet isn't in its modal yet while
    // it is being constructed. Naming _details as the context drops the call if the field is
    // destroyed first.
    if (!options.isEdit && !options.readOnly)
        QTimer::singleShot(0, _details, qOverload<>(&QWidget::setFocus));
}

QWidget* ActionItemSheet::_header(const QString& title)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(Space::xxl, Space::xs, Space::lg, Space::mdPlus);
    row->setSpacing(Space::mdPlus);
    row->addWidget(
        new AppIconView(AppIcon::checklist, IconSize::toolbar, [] { return KitPalette::current().primary; }));
    _title = new KitText(title, TextStyle::titleBold, titleColour());
    _title->setObjectName(u"actionSheetTitle"_s);
    row->addWidget(_title, 1);
    auto* close = new KitIconButton;
    close->setObjectName(u"actionSheetClose"_s);
    close->setIcon(AppIcon::icon(AppIcon::close, [] { return KitPalette::current().muted; }));
    close->setAccessibleName(L10n::t(u"Close"_s));
    // Emits finished without touching _result, which save() alone fills in, so the caller can tell
    // closing from saving.
    connect(close, &QAbstractButton::clicked, this, &ActionItemSheet::finished);
    row->addWidget(close);
    return header;
}

// Hands the new label back through `text`, because the caller keeps it for _showDates while the
// tile only lays it out. The label starts empty and is filled once the whole form exists.
QAbstractButton* ActionItemSheet::_dateTile(const QString& objectName, AppIcon::Glyph icon, KitText** text)
{
    *text = new KitText(QString(), TextStyle::body, titleColour());
    auto* tile = new SheetTile(icon, AppIcon::calendar, *text);
    tile->setObjectName(objectName);
    tile->setEnabled(!_readOnly);
    return tile;
}

QWidget* ActionItemSheet::_form(const ActionItemDialogOptions& options)
{
    auto* page = new CenteredColumn(kMaxContentWidth, QMargins(Space::xxl, Space::xl, Space::xxl, Space::xl));
    QVBoxLayout* form = page->column();
    form->setSpacing(Space::md);
    auto gap = [form] { form->addSpacing(Space::mdPlus); };

    const QString meeting = options.meetingTitle.trimmed();
    if (!meeting.isEmpty() && meeting != "-"_L1) {
        form->addWidget(label(L10n::t(u"Meeting"_s)));
        auto* box = new QFrame;
        box->setObjectName(u"actionSheetMeeting"_s);
        // The selector names this one box. A bare border rule would also apply to the widgets
        // inside it, and the selector works only while it matches the object name set above.
        box->setStyleSheet(u"#actionSheetMeeting { border: 1px solid palette(mid); border-radius: 10px; }"_s);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
        row->addWidget(new AppIconView(AppIcon::eventNote, IconSize::medium, KitPalette::currentMuted));
        auto* name = new KitText(meeting, TextStyle::bodySemibold, titleColour());
        name->setMaxLines(2);
        name->setObjectName(u"actionSheetMeetingTitle"_s);
        row->addWidget(name, 1);
        row->addWidget(new AppIconView(AppIcon::lock, IconSize::small, KitPalette::currentMuted));
        form->addWidget(box);
        gap();
    }

    auto* detailsLabel = new QHBoxLayout;
    detailsLabel->setSpacing(0);
    detailsLabel->addWidget(label(L10n::t(u"Details of the action"_s)));
    detailsLabel->addWidget(
        new KitText(u" *"_s, TextStyle::labelSemibold, [] { return KitPalette::current().danger; }));
    detailsLabel->addStretch(1);
    form->addLayout(detailsLabel);
    _details = textArea(QString(), L10n::t(u"Enter the details of the action"_s), options.readOnly);
    _details->setObjectName(u"actionDetails"_s);
    _details->setAccessibleName(L10n::t(u"Details of the action"_s));
    form->addWidget(_details);
    _required =
        new KitText(L10n::t(u"Required"_s), TextStyle::caption, [] { return KitPalette::current().danger; });
    _required->setObjectName(u"actionDetailsRequired"_s);
    // Stays hidden until save() finds no details; the next edit of the field hides it again.
    _required->hide();
    form->addWidget(_required);
    gap();

    form->addWidget(label(L10n::t(u"Assigned to"_s)));
    _assigneeLabel = new KitText(QString(), TextStyle::body, titleColour());
    _assigneeTile = new SheetTile(AppIcon::person, AppIcon::search, _assigneeLabel);
    _assigneeTile->setObjectName(u"assigneeTile"_s);
    _assigneeTile->setAccessibleName(L10n::t(u"Assigned to"_s));
    _assigneeTile->setEnabled(!options.readOnly);
    connect(_assigneeTile, &QAbstractButton::clicked, this, [this] { spawn(_pickAssignee()); });
    form->addWidget(_assigneeTile);
    gap();

    auto* dates = new QHBoxLayout;
    dates->setSpacing(Space::lg);
    auto* due = new QVBoxLayout;
    due->addWidget(label(L10n::t(u"Due date"_s)));
    _dueTile = _dateTile(u"dueDateTile"_s, AppIcon::eventNote, &_dueText);
    _dueTile->setAccessibleName(L10n::t(u"Due date"_s));
    // Both date tiles share _pickDate: true stands for the due date, false for the "as of" date.
    connect(_dueTile, &QAbstractButton::clicked, this, [this] { spawn(_pickDate(true)); });
    due->addWidget(_dueTile);
    dates->addLayout(due, 1);
    auto* asOf = new QVBoxLayout;
    asOf->addWidget(label(L10n::t(u"As of"_s)));
    _asOfTile = _dateTile(u"asOfTile"_s, AppIcon::schedule, &_asOfText);
    _asOfTile->setAccessibleName(L10n::t(u"As of"_s));
    connect(_asOfTile, &QAbstractButton::clicked, this, [this] { spawn(_pickDate(false)); });
    asOf->addWidget(_asOfTile);
    // A layout can't be hidden, so a widget holds the label and the tile together. They are
    // created even when not shown, which lets _showDates write to _asOfText without a check, and
    // the date still goes into the saved draft.
    auto* asOfHolder = new QWidget;
    asOfHolder->setLayout(asOf);
    asOf->setContentsMargins(0, 0, 0, 0);
    asOfHolder->setVisible(options.showAsOf);
    dates->addWidget(asOfHolder, 1);
    form->addLayout(dates);
    gap();

    form->addWidget(label(L10n::t(u"Remind assignees"_s)));
    _reminder = new QComboBox;
    _reminder->setObjectName(u"reminderChoice"_s);
    _reminder->setAccessibleName(L10n::t(u"Remind assignees"_s));
    // Added without data on purpose: reminderDays() reads the missing value as no reminder,
    // whereas the entries below carry their number of days.
    _reminder->addItem(L10n::t(u"No reminder"_s));
    for (int days : reminderChoices())
        _reminder->addItem(L10n::f(u"{0} day(s) before"_s, {days}), days);
    _reminder->setEnabled(!options.readOnly);
    form->addWidget(_reminder);
    gap();

    form->addWidget(label(L10n::t(u"Status"_s)));
    _statusBox = new QComboBox;
    _statusBox->setObjectName(u"statusChoice"_s);
    _statusBox->setAccessibleName(L10n::t(u"Status"_s));
    // Each entry shows the label but carries the status itself as data. status() returns that
    // data, so the wording on screen never reaches the draft.
    for (const QString& status : meetingActionStatusChoices())
        _statusBox->addItem(actionStatusLabel(status), status);
    _statusBox->setEnabled(!options.readOnly);
    form->addWidget(_statusBox);
    gap();

    form->addWidget(label(L10n::t(u"Progress / notes"_s)));
    _notes = textArea(QString(), L10n::t(u"Progress / notes"_s), options.readOnly);
    _notes->setObjectName(u"actionNotes"_s);
    _notes->setAccessibleName(L10n::t(u"Progress / notes"_s));
    form->addWidget(_notes);

    // Without this section _access isn't created and _showAccess returns at once. _shared then
    // keeps the value it opened with, and save() passes that on.
    if (options.showAccess) {
        gap();
        form->addWidget(label(L10n::t(u"Who can access"_s)));
        _access = new AppSegmentedTabs(
            {{u"private"_s, L10n::t(u"Private"_s)}, {u"shared"_s, L10n::t(u"Shared with All"_s)}},
            u"private"_s,
            [this](const QString& value) {
                // The member is updated first, because _showAccess takes both the selected tab and
                // the note from it.
                _shared = value == "shared"_L1;
                _showAccess();
            },
            QMargins());
        _access->setObjectName(u"accessChoice"_s);
        _access->setEnabled(!options.readOnly);
        form->addWidget(_access);
        _accessNote = new KitText(QString(), TextStyle::caption, KitPalette::currentMuted);
        _accessNote->setObjectName(u"accessNote"_s);
        form->addWidget(_accessNote);
    }
    form->addStretch(1);
    return page;
}

QWidget* ActionItemSheet::_footer(bool readOnly, bool isEdit)
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(Space::xxl, Space::lg, Space::xxl, Space::xs);
    row->setSpacing(Space::lg);
    _dismiss = KitButton::outlined(readOnly ? L10n::t(u"Close"_s) : L10n::t(u"Cancel"_s), footer);
    _dismiss->setObjectName(u"actionSheetDismiss"_s);
    connect(_dismiss, &QAbstractButton::clicked, this, &ActionItemSheet::finished);
    row->addWidget(_dismiss, 1);
    // A read-only sheet gets no save button, and its remaining button reads "Close" since there is
    // nothing to cancel.
    if (!readOnly) {
        _save = KitButton::filled(isEdit ? L10n::t(u"Save"_s) : L10n::t(u"Create action"_s), footer,
                                  AppIcon::check);
        _save->setObjectName(u"actionSheetSave"_s);
        connect(_save, &QAbstractButton::clicked, this, &ActionItemSheet::save);
        row->addWidget(_save, 1);
    }
    return footer;
}

QString ActionItemSheet::title() const
{
    return _title->text();
}

QString ActionItemSheet::dueDateText() const
{
    return _dueText->text();
}

QString ActionItemSheet::asOfText() const
{
    return _asOfText->text();
}

QString ActionItemSheet::assigneeText() const
{
    return _assigneeLabel->text();
}

std::optional<int> ActionItemSheet::reminderDays() const
{
    // Asks for the entry's data rather than its position, so the result doesn't depend on where
    // "No reminder" stands.
    const QVariant days = _reminder->currentData();
    return days.isValid() ? std::optional<int>(days.toInt()) : std::nullopt;
}

QString ActionItemSheet::status() const
{
    return _statusBox->currentData().toString();
}

bool ActionItemSheet::showsRequired() const
{
    // Asks whether the note itself was hidden. isVisible() would also be false whenever the sheet
    // is not on screen.
    return !_required->isHidden();
}

void ActionItemSheet::setDueDay(QDate day)
{
    // The time is local. Noon at UTC+3 is 09:00 UTC on the same day, whereas midnight would be
    // 21:00 UTC on the day before.
    _due = QDateTime(day, kPickedTime);
    _showDates();
}

void ActionItemSheet::setAsOfDay(QDate day)
{
    _asOf = QDateTime(day, kPickedTime);
    _showDates();
}

void ActionItemSheet::setAssignee(const ActionAssignee& user)
{
    // Name and e-mail are replaced together, so a user without an e-mail also clears the previous
    // one's address.
    _assigneeName = user.name;
    _assigneeEmail = user.email;
    _showAssignee();
}

void ActionItemSheet::save()
{
    // Needed besides the missing button, because this method can also be called directly.
    if (_readOnly)
        return;
    // Trimmed before the check, so details made of spaces or line breaks alone count as missing.
    // The sheet then stays open, as finished is not emitted.
    const QString details = _details->toPlainText().trimmed();
    if (details.isEmpty()) {
        _submitted = true;
        _required->show();
        return;
    }
    // A status left as it opened goes back as it came ("Cancelled", "Overdue"), so saving other fields
    // never reopens an action.
    const bool statusUntouched = status() == normalizeMeetingActionStatus(_initialStatus);
    // Has to be complete before finished is emitted, because the dialog's handler reads result()
    // while the signal is being delivered.
    _result = ActionItemDraft{
        .text = details,
        .assignedToName = _assigneeName.trimmed(),
        .assignedToEmail = _assigneeEmail.trimmed(),
        .dueDate = _due,
        .reminderDaysBefore = reminderDays(),
        .status = statusUntouched ? _initialStatus : status(),
        .asOf = _asOf,
        .progressNotes = _notes->toPlainText().trimmed(),
        .sharedWithAll = _shared,
    };
    emit finished();
}

void ActionItemSheet::_showDates()
{
    // Converted to local time first: a due date of 22:30 UTC on 4 March is shown as 5 March at
    // UTC+3.
    _dueText->setText(meeting_dates::shortDate(_due.toLocalTime().date()));
    _asOfText->setText(meeting_dates::shortDate(_asOf.toLocalTime().date()));
}

void ActionItemSheet::_showAssignee()
{
    const QString text = assigneeLabel(_assigneeName, _assigneeEmail);
    // The prompt appears only when both name and e-mail are empty. It is muted, so that it doesn't
    // pass for a chosen person.
    _assigneeLabel->setText(text.isEmpty() ? L10n::t(u"Choose assignee"_s) : text);
    _assigneeLabel->setColor(text.isEmpty() ? KitPalette::currentMuted : titleColour());
    _assigneeTile->setAccessibleDescription(_assigneeLabel->text());
}

void ActionItemSheet::_showAccess()
{
    // There is nothing to update when the access section was left out of the form.
    if (!_access)
        return;
    _access->setSelected(_shared ? u"shared"_s : u"private"_s);
    _accessNote->setText(_shared ? L10n::t(u"Everyone in the meeting can see this action."_s)
                                 : L10n::t(u"Only you can see this action."_s));
}

void ActionItemSheet::_detailsEdited()
{
    _submitted = false;
    _required->hide();
}

QCoro::Task<> ActionItemSheet::_pickDate(bool due)
{
    if (_readOnly)
        co_return;
    // Set before the wait: the coroutine can resume after the sheet is destroyed, and only the
    // guarded pointer can tell.
    const QPointer<ActionItemSheet> self(this);
    const QDate today = _clock.now().toLocalTime().date();
    // Built before the wait from the current values. The initial day is taken in local time, to
    // agree with the day that the tile shows.
    const DatePickRequest request{.title = due ? L10n::t(u"Due date"_s) : L10n::t(u"As of"_s),
                                  .first = firstPickableDay(today),
                                  .last = lastPickableDay(today),
                                  .initial = (due ? _due : _asOf).toLocalTime().date()};
    const std::optional<QDate> picked = co_await DateTimePicker::current().pickDate(this, request);
    // The sheet may have closed while the picker was open; its answer then goes nowhere.
    if (!self || !picked)
        co_return;
    // The setters also refresh the tile's text, so nothing more has to be done here.
    if (due)
        setDueDay(*picked);
    else
        setAsOfDay(*picked);
}

QCoro::Task<> ActionItemSheet::_pickAssignee()
{
    if (_readOnly)
        co_return;
    const QPointer<ActionItemSheet> self(this);
    QList<ActionAssignee> directory;
    // A failed load is swallowed here, which leaves `directory` empty and lets the picker open all
    // the same.
    try {
        directory = co_await _directory();
    } catch (...) {
        // Without the directory a name can still be typed.
    }
    // Has to come before the next use of `this`, since loading may have outlasted the sheet.
    if (!self)
        co_return;
    const std::optional<ActionAssignee> user = co_await AssigneePicker::choose(this, directory);
    // Checked a second time, because the sheet can also go away while the picker is open. A picker
    // closed without a choice leaves the assignee as it was.
    if (self && user)
        setAssignee(*user);
}

QCoro::Task<std::optional<ActionItemDraft>> showActionItemDialog(QWidget* context, ProviderScope& scope,
                                                                 ActionItemDialogOptions options)
{
    // The loader runs later, when the assignee tile is tapped, and keeps only this pointer, so the
    // scope must live as long as the sheet can ask for the directory.
    ProviderScope* reader = &scope;
    auto loader = [reader]() -> QCoro::Task<QList<ActionAssignee>> {
        // Held in a local of the coroutine, so the repository stays alive until its request has
        // been answered.
        const std::shared_ptr<ActionsRepository> repository = reader->read(actionsRepositoryProvider);
        co_return co_await repository->activeUsers();
    };
    auto* sheet = new ActionItemSheet(options, *scope.read(sessionClockProvider), loader);
    QPointer<KitModalSheet> modal =
        KitModalSheet::open(context, sheet, KitSheetHeight::fitting(ActionItemSheet::kMaxHeightShare));
    // Shared between this coroutine and the handler below, so neither relies on the other still
    // being there. It holds no draft until the handler copies one in.
    auto result = std::make_shared<std::optional<ActionItemDraft>>();
    // The modal is the context, so the connection ends with it. The result is copied before
    // dismiss() is called, while the sheet certainly still exists.
    QObject::connect(sheet, &ActionItemSheet::finished, modal, [result, sheet, modal] {
        *result = sheet->result();
        modal->dismiss();
    });
    // Waiting for the modal rather than for finished also covers a sheet closed by other means. No
    // draft has been stored in that case, and the caller receives none.
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    co_return *result;
}

} // namespace quorvel
