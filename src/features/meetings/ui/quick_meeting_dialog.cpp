/*
 * Builds the quick-meeting form and keeps its widgets in step with a few fields: the span, the
 * company choices, and the chosen company and workspace. Time changes go through setFrom or setTo
 * and end in _showTimes. Company data arrives through three watched providers and ends in
 * _companiesChanged, which rebuilds the company section only when the choices differ. Whatever
 * touches the company or workspace also runs _updateStart, so the Start button follows the fields.
 * _accept copies the fields into the result before it closes the dialog.
 */
#include "features/meetings/ui/quick_meeting_dialog.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/date_time_picker.h"
#include "core/widgets/detail_parts.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/organisation/organisation_providers.h"
#include "session/selected_company.h"
#include "session/workspaces_providers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace detail_parts;

namespace {

// The colour is given as a function that reads the current palette when called, not as a fixed
// value.
KitText* fieldLabel(const QString& text, QWidget* parent)
{
    return new KitText(
        text, TextStyle::captionSemibold, [] { return KitPalette::current().muted; }, parent);
}

} // namespace

// The span is computed once, as the dialog is built, and does not follow the clock: opened at
// 14:07 and started at 14:12 without edits, it still runs from 14:07 to 14:37. Scope and clock are
// kept by reference and must outlive the dialog.
QuickMeetingDialog::QuickMeetingDialog(ProviderScope& scope, const Clock& clock, QWidget* parent)
    : QDialog(parent)
    , _scope(scope)
    , _clock(clock)
    , _span(quick_meeting::startingSpan(clock.now()))
{
    setObjectName(u"quickMeetingDialog"_s);
    setWindowTitle(L10n::t(u"Start a quick meeting"_s));
    setModal(true);
    setMinimumWidth(Size::dialog);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxl, Space::xlPlus, Space::xxl, Space::lgPlus);
    column->setSpacing(Space::mdPlus);
    KitText* heading = bold(L10n::t(u"Start a quick meeting"_s), this, FontSize::title);
    heading->setHeading(true);
    column->addWidget(heading);
    column->addWidget(muted(L10n::t(u"Starts immediately. Invite people once it’s running."_s), this));

    column->addWidget(fieldLabel(L10n::t(u"Title (optional)"_s), this));
    _title = new QLineEdit(this);
    _title->setObjectName(u"quickTitle"_s);
    _title->setPlaceholderText(L10n::t(u"Quick meeting"_s));
    _title->setAccessibleName(L10n::t(u"Title (optional)"_s));
    column->addWidget(_title);

    // An empty host that holds the place between the title and the time rows, so that the company
    // section can come and go later without disturbing the order of the column.
    auto* companyHost = new QWidget(this);
    _companyHolder = new QVBoxLayout(companyHost);
    _companyHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(companyHost);

    // Builds one tappable row and hands its value label back through `value`. The label starts
    // empty; _showTimes fills it.
    auto timeRow = [this](const QString& label, const QString& objectName, KitText** value) {
        auto* row = new TapCard(TapCard::Look::row, this);
        row->setObjectName(objectName);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(Space::xs, Space::md, Space::xs, Space::md);
        line->addWidget(plain(label, row), 0);
        line->addStretch(1);
        *value = bold(QString(), row, FontSize::body);
        line->addWidget(*value);
        line->addWidget(new AppIconView(
            AppIcon::calendar, IconSize::medium, [] { return KitPalette::current().primary; }, row));
        return row;
    };
    _fromRow = timeRow(L10n::t(u"From"_s), u"fromRow"_s, &_fromValue);
    // A slot cannot await, so spawn() starts the picker coroutine and lets it run on its own.
    connect(_fromRow, &QAbstractButton::clicked, this, [this] { spawn(pickFrom()); });
    column->addWidget(_fromRow);
    column->addWidget(divider(this));
    _toRow = timeRow(L10n::t(u"To"_s), u"toRow"_s, &_toValue);
    connect(_toRow, &QAbstractButton::clicked, this, [this] { spawn(pickTo()); });
    column->addWidget(_toRow);
    _duration = muted(QString(), this);
    _duration->setObjectName(u"durationLine"_s);
    column->addWidget(_duration);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = KitButton::text(L10n::t(u"Cancel"_s), this);
    cancel->setObjectName(u"quickCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    _start = KitButton::filled(L10n::t(u"Start"_s), this, AppIcon::play);
    _start->setObjectName(u"quickStart"_s);
    connect(_start, &QPushButton::clicked, this, &QuickMeetingDialog::_accept);
    actions->addWidget(_start);
    column->addLayout(actions);

    // Both calls need the rows, labels and Start button to exist already, so they come after the
    // whole layout.
    _showTimes();
    _updateStart();
    // The company data may arrive after the dialog opened; each change rebuilds the section.
    scope.watch(this, myWorkspacesProvider, [this](const AsyncValue<QList<WorkspaceItem>>&) {
        if (_watching)
            _companiesChanged();
    });
    scope.watch(this, workspaceCompaniesProvider, [this](const AsyncValue<WorkspaceCompanies>&) {
        if (_watching)
            _companiesChanged();
    });
    scope.watch(this, myCompaniesProvider, [this](const QList<CompanyBranding>&) {
        if (_watching)
            _companiesChanged();
    });
    // Until this is set the three callbacks do nothing. Calls made while the watches are being
    // registered are thus dropped, and the single call below reads all three providers together.
    _watching = true;
    _companiesChanged();
    _title->setFocus();
}

void QuickMeetingDialog::_companiesChanged()
{
    // While a list loads or after it failed, it counts as empty.
    const AsyncValue<QList<WorkspaceItem>> workspaces = _scope.read(myWorkspacesProvider);
    const AsyncValue<WorkspaceCompanies> owners = _scope.read(workspaceCompaniesProvider);
    // An error wins over any value, and the pointers come from the two locals above, which stay in
    // scope until the choices are computed.
    const QList<WorkspaceItem>* list = workspaces.hasError() ? nullptr : workspaces.valueOrNull();
    const WorkspaceCompanies* map = owners.hasError() ? nullptr : owners.valueOrNull();
    const QList<quick_meeting::CompanyChoice> choices =
        quick_meeting::companyChoices(_scope.read(myCompaniesProvider), list ? *list : QList<WorkspaceItem>(),
                                      map ? *map : WorkspaceCompanies());
    // Compares position by position, so the same companies in another order count as a change.
    // Equal sizes are checked first, which keeps the index valid in both lists.
    bool same = choices.size() == _choices.size();
    for (qsizetype i = 0; same && i < choices.size(); ++i)
        same = choices[i].company == _choices[i].company && choices[i].workspaces == _choices[i].workspaces;
    // Leaves the section alone when nothing changed, so an update with equal data does not replace
    // lists the user may be working with. A section that is needed but absent is still built.
    if (same && (_companySection || !quick_meeting::showsCompanySection(choices)))
        return;
    _choices = choices;
    // A hidden section must not leave a choice behind.
    if (!quick_meeting::showsCompanySection(_choices)) {
        _company.reset();
        _workspace.reset();
    } else if (!_preselected) {
        // Once per dialog, when the section first shows: the company the user works in.
        _preselected = true;
        const std::optional<QString> current = _scope.read(selectedCompanyProvider);
        for (const quick_meeting::CompanyChoice& c : std::as_const(_choices)) {
            if (current && c.company.companyId == *current) {
                _company = c.company.companyId;
                _workspace = c.workspaces.first().id;
            }
        }
    }
    _buildCompanySection();
    // Needed for the hidden case, where _buildCompanySection returns before chooseCompany could
    // update the button.
    _updateStart();
}

void QuickMeetingDialog::_buildCompanySection()
{
    // Deleted at once and not with deleteLater(), so that the QPointers to the section and its
    // children are null from here on. showsCompanySection relies on that.
    if (_companySection)
        delete _companySection.data();
    if (!quick_meeting::showsCompanySection(_choices))
        return;
    // Has no parent yet; adding it to _companyHolder below gives it one.
    auto* section = new QWidget;
    section->setObjectName(u"companySection"_s);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, Space::sm, 0, Space::sm);
    column->setSpacing(Space::sm);
    column->addWidget(bold(L10n::t(u"Link this meeting to a company"_s), section, FontSize::body));
    column->addWidget(fieldLabel(L10n::t(u"Company"_s), section));
    _companyList = new QComboBox(section);
    _companyList->setObjectName(u"companyList"_s);
    _companyList->setAccessibleName(L10n::t(u"Company"_s));
    _companyList->setPlaceholderText(L10n::t(u"Choose a company"_s));
    // The name is shown and the id travels as item data, so selections are looked up by id and
    // equal names do no harm.
    for (const quick_meeting::CompanyChoice& c : std::as_const(_choices))
        _companyList->addItem(c.company.name(), c.company.companyId);
    // Index -1 selects nothing and lets the placeholder show.
    _companyList->setCurrentIndex(_company ? _companyList->findData(*_company) : -1);
    // activated fires only for the user's own choice, so the setCurrentIndex calls in
    // chooseCompany do not call back into it.
    connect(_companyList, &QComboBox::activated, this,
            [this](int index) { chooseCompany(_companyList->itemData(index).toString()); });
    column->addWidget(_companyList);

    auto* block = new QWidget(section);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(Space::sm);
    blockColumn->addWidget(fieldLabel(L10n::t(u"Workspace"_s), block));
    _workspaceList = new QComboBox(block);
    _workspaceList->setObjectName(u"workspaceList"_s);
    _workspaceList->setAccessibleName(L10n::t(u"Workspace"_s));
    connect(_workspaceList, &QComboBox::activated, this,
            [this](int index) { chooseWorkspace(_workspaceList->itemData(index).toString()); });
    blockColumn->addWidget(_workspaceList);
    column->addWidget(block);
    _workspaceBlock = block;
    _companyHolder->addWidget(section);
    _companySection = section;
    // Comes after the section, list and block pointers are set, because chooseCompany fills the
    // workspace list through them and _updateStart asks whether the section exists. If the chosen
    // company has left the choices, this call clears both fields.
    chooseCompany(_company.value_or(QString()));
    if (_workspace)
        chooseWorkspace(*_workspace);
}

// Sets the company, settles the workspace that goes with it and brings both lists in line. An id
// that is not among the choices clears both fields. It can also run without a section, since the
// list pointers are null then and only the fields change.
void QuickMeetingDialog::chooseCompany(const QString& companyId)
{
    const quick_meeting::CompanyChoice* chosen = nullptr;
    for (const quick_meeting::CompanyChoice& c : std::as_const(_choices)) {
        if (c.company.companyId == companyId)
            chosen = &c;
    }
    // Must be worked out before _company is overwritten. Moving from company A to B, which has
    // workspaces B1 and B2, selects B1; choosing B again after B2 was picked keeps B2.
    const bool changed = !_company || *_company != companyId;
    if (chosen) {
        _company = companyId;
        // A new company starts at its first workspace; the list never keeps another company's choice.
        if (changed || !_workspace)
            _workspace =
                chosen->workspaces.isEmpty() ? std::nullopt : std::optional(chosen->workspaces.first().id);
    } else {
        _company.reset();
        _workspace.reset();
    }
    if (_companyList)
        _companyList->setCurrentIndex(_company ? _companyList->findData(*_company) : -1);
    if (_workspaceList) {
        // Refilled on each call, since its entries belong to one company.
        _workspaceList->clear();
        if (chosen) {
            for (const WorkspaceItem& w : chosen->workspaces)
                _workspaceList->addItem(w.name, w.id);
        }
        _workspaceList->setCurrentIndex(_workspace ? _workspaceList->findData(*_workspace) : -1);
        // With a single workspace there is nothing to decide: it is already chosen above and the
        // block stays hidden.
        _workspaceBlock->setVisible(chosen && chosen->workspaces.size() > 1);
    }
    _updateStart();
}

// Programmatic calls and the user's pick both come through here, so the field, the list and the
// Start button change together.
void QuickMeetingDialog::chooseWorkspace(const QString& workspaceId)
{
    _workspace = workspaceId;
    if (_workspaceList)
        _workspaceList->setCurrentIndex(_workspaceList->findData(workspaceId));
    _updateStart();
}

QComboBox* QuickMeetingDialog::companyList() const
{
    return _companySection ? _companyList.data() : nullptr;
}

QComboBox* QuickMeetingDialog::workspaceList() const
{
    // isHidden() tells whether the block itself was hidden. isVisible() would also be false for as
    // long as the dialog is not on screen.
    return _companySection && _workspaceBlock && !_workspaceBlock->isHidden() ? _workspaceList.data()
                                                                              : nullptr;
}

bool QuickMeetingDialog::showsCompanySection() const
{
    return !_companySection.isNull();
}

void QuickMeetingDialog::_updateStart()
{
    // Without a section Start is always available. With one, both a company and a workspace are
    // required; a company that has no workspaces keeps the button disabled. The title and times
    // play no part.
    _start->setEnabled(!showsCompanySection() || (_company && _workspace));
}

void QuickMeetingDialog::setFrom(const QDateTime& from)
{
    // The old span goes in and a whole new one comes back, so both ends may differ afterwards and
    // both rows are rewritten.
    _span = quick_meeting::withFrom(_span, from);
    _showTimes();
}

void QuickMeetingDialog::setTo(const QDateTime& to)
{
    _span = quick_meeting::withTo(_span, to);
    _showTimes();
}

QCoro::Task<> QuickMeetingDialog::pickFrom()
{
    // The dialog can be destroyed while the picker is open. This pointer lives in the coroutine,
    // so it can be tested after the wait without touching `this`.
    const QPointer<QuickMeetingDialog> self(this);
    const QDateTime current = _span.from;
    const std::optional<QDateTime> picked = co_await _pick(current);
    // `self` is tested first, and an empty `picked` means the user cancelled, which leaves the
    // span as it was.
    if (self && picked)
        setFrom(*picked);
}

QCoro::Task<> QuickMeetingDialog::pickTo()
{
    const QPointer<QuickMeetingDialog> self(this);
    const QDateTime current = _span.to;
    const std::optional<QDateTime> picked = co_await _pick(current);
    if (self && picked)
        setTo(*picked);
}

QCoro::Task<std::optional<QDateTime>> QuickMeetingDialog::_pick(QDateTime current)
{
    const QPointer<QuickMeetingDialog> self(this);
    // Today is read from the clock for each pick, in local time, so a dialog left open past
    // midnight offers dates counted from the new day.
    const quick_meeting::DateRange range = quick_meeting::pickableDates(_clock.now().toLocalTime().date());
    const DatePickRequest day{
        .title = {}, .first = range.first, .last = range.last, .initial = current.date()};
    const std::optional<QDateTime> picked = co_await pickDateAndTime(this, day, current.time());
    // Gives the callers an empty answer when the dialog has gone; they check their own pointer as
    // well before changing the span.
    if (!self)
        co_return std::nullopt;
    co_return picked;
}

QString QuickMeetingDialog::formatRowTime(const QDateTime& time)
{
    // In English, 14:05 on Tuesday 3 March reads "Tue 3 Mar • 2:05 PM": neither the day nor the
    // hour has a leading zero.
    return ComposedText::date(time, u"ddd d MMM • h:mm AP"_s);
}

// Rewrites every text that depends on the span in one go, so the rows and the duration line cannot
// disagree. The accessible texts below are built from the labels and so must follow them.
void QuickMeetingDialog::_showTimes()
{
    _fromValue->setText(formatRowTime(_span.from));
    _toValue->setText(formatRowTime(_span.to));
    // What assistive tools read for the rows.
    _fromRow->setText(L10n::t(u"From"_s) + u' ' + _fromValue->text());
    _toRow->setText(L10n::t(u"To"_s) + u' ' + _toValue->text());
    _duration->setText(quick_meeting::durationLabel(_span));
}

QString QuickMeetingDialog::fromText() const
{
    return _fromValue->text();
}

QString QuickMeetingDialog::toText() const
{
    return _toValue->text();
}

QString QuickMeetingDialog::durationText() const
{
    return _duration->text();
}

// The result has to be stored before accept(), because closing the dialog lets startQuickMeeting
// go on and read chosen(). The other ways out never come here and leave it empty.
void QuickMeetingDialog::_accept()
{
    // A title of spaces only is trimmed to an empty one, which createAndEnterQuickMeeting shows as
    // "Quick meeting". The company is not handed back itself; only the workspace id is, and only
    // while the section is shown.
    _result = quick_meeting::QuickMeetingResult{
        .title = _title->text().trimmed(),
        .from = _span.from,
        .to = _span.to,
        .workspaceId = showsCompanySection() ? _workspace : std::nullopt,
    };
    accept();
}

} // namespace quorvel
