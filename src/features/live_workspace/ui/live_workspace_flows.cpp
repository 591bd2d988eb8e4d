/*
 * Drives the sheets and pages opened from the live workspace: the vote page, the agenda, the
 * pickers for adding a file, the vote form, the decision prompt and the resolution page. Most
 * flows are coroutines with one shape: build the content, open it, wait until it closes, then pass
 * the answer to the controller. Click handlers leave that answer in a shared object, because the
 * widgets may be gone once the wait ends. State is read from the controller, and a flow that goes
 * on after a wait first checks that this object still exists.
 */
#include "features/live_workspace/ui/live_workspace_flows.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/dialog_wait.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/toggle_switch.h"
#include "features/documents/documents_routes.h"
#include "features/live_workspace/live_workspace_controller.h"
#include "features/live_workspace/ui/live_agenda_card.h"
#include "features/live_workspace/ui/live_vote_screen.h"
#include "features/resolutions/resolutions_routes.h"
#include "router/screen_registry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Builds the icon and title row that heads a sheet. An empty `subtitle` adds no label, so a
// heading with only a title leaves no blank second line.
QWidget* liveSheetHeading(AppGlyph glyph, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* head = new QWidget(parent);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new AppIconView(
                       glyph, 22, [] { return KitPalette::current().primary; }, head),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title_ =
        new KitText(title, {.pixelSize = 17, .weight = QFont::Bold}, &KitPalette::currentTitle, head);
    title_->setObjectName(u"liveSheetTitle"_s);
    title_->setHeading(true);
    texts->addWidget(title_);
    if (!subtitle.isEmpty())
        texts->addWidget(new KitText(subtitle, {.pixelSize = 13}, &KitPalette::mutedText, head));
    row->addLayout(texts, 1);
    return head;
}

// One row of a picking sheet: a round badge (a number or an icon), a title, a muted line and a chevron.
QPushButton* livePickRow(const QString& name, const QString& badge, AppGlyph glyph, const QString& title,
                         const QString& line, QWidget* parent)
{
    auto* row = new QPushButton(parent);
    row->setObjectName(name);
    row->setFlat(true);
    // The button has no text of its own, since its title and line are separate child labels, so
    // assistive tools need both texts set here.
    row->setAccessibleName(title);
    row->setAccessibleDescription(line);
    // QPushButton takes its size hint from its own text and icon, not from a layout placed inside
    // it, so the height is set by hand. Less the two 6-pixel margins, 56 leaves 44 for the
    // 34-pixel badge and the texts.
    row->setMinimumHeight(56);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* circle = new QWidget(row);
    circle->setFixedSize(34, 34);
    circle->setObjectName(u"livePickBadge"_s);
    circle->setAttribute(Qt::WA_StyledBackground);
    // Style sheets cascade to child widgets, so the selector by object name keeps the tint off the
    // number or icon inside. The radius of 17 is half the fixed 34, which turns the square into a
    // circle.
    circle->setStyleSheet(u"#livePickBadge { background: %1; border-radius: 17px; }"_s.arg(
        KitPalette::tint(KitPalette::current().primary, 0.14).name(QColor::HexArgb)));
    auto* inside = new QHBoxLayout(circle);
    inside->setContentsMargins(0, 0, 0, 0);
    // A badge text wins over the glyph: pickAgendaItem passes "1", "2" and so on with kNoGlyph,
    // while pickFileSource passes an empty badge and a real glyph.
    if (!badge.isEmpty()) {
        auto* number = new KitText(
            badge, {.pixelSize = 14, .weight = QFont::Bold},
            [] { return KitPalette::textTone(KitPalette::current().primary); }, circle);
        number->setAlignment(Qt::AlignHCenter);
        inside->addWidget(number, 0, Qt::AlignCenter);
    } else {
        inside->addWidget(new AppIconView(
                              glyph, 18, [] { return KitPalette::current().primary; }, circle),
                          0, Qt::AlignCenter);
    }
    layout->addWidget(circle);
    auto* texts = new QVBoxLayout;
    auto* head =
        new KitText(title, {.pixelSize = 14, .weight = QFont::DemiBold}, &KitPalette::currentTitle, row);
    head->setMaxLines(1);
    texts->addWidget(head);
    texts->addWidget(new KitText(line, {.pixelSize = 12}, &KitPalette::mutedText, row));
    layout->addLayout(texts, 1);
    layout->addWidget(new AppIconView(AppGlyph::chevronForward, 18, &KitPalette::currentMuted, row));
    return row;
}

// Pressing `row` runs `pick` and closes the sheet that holds `content`.
void livePickOn(QPushButton* row, QWidget* content, std::function<void()> pick)
{
    // `pick` must run before the dismissal, so that the choice is stored when the waiting
    // coroutine resumes. The sheet is looked up at the click because the rows are built before the
    // sheet exists. With `content` as the context object, the connection ends when the content is
    // destroyed.
    QObject::connect(row, &QPushButton::clicked, content, [content, pick] {
        pick();
        if (KitModalSheet* sheet = KitModalSheet::of(content))
            sheet->dismiss();
    });
}

// Shows `content` in a sheet as tall as it asks over `context` and waits until the sheet has closed.
QCoro::Task<> liveShowSheet(QWidget* context, QWidget* content)
{
    QPointer<KitModalSheet> modal = KitModalSheet::open(context, content, KitSheetHeight::fitting(0.85));
    // Resuming here means only that the sheet has gone, not that a row was picked. Callers tell
    // the two apart by whether their shared result is still empty.
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
}

// The widget is made without a parent, as it is handed to KitModalSheet::open only after it has
// been filled.
QWidget* liveSheetContent(const QString& name)
{
    auto* content = new QWidget;
    content->setObjectName(name);
    return content;
}

} // namespace

// Being a QObject child of `screen`, this object is deleted together with it. A surviving QPointer
// to the flows after a wait therefore also means the screen has not been destroyed.
LiveWorkspaceFlows::LiveWorkspaceFlows(ProviderScope& scope, LiveWorkspaceController* controller,
                                       QWidget* screen)
    : QObject(screen)
    , _scope(scope)
    , _controller(controller)
    , _screen(screen)
{
    connect(_controller, &LiveWorkspaceController::voteScreenRequested, this,
            &LiveWorkspaceFlows::_openVoteScreen);
}

// --- the vote screen ---------------------------------------------------------------------------------------

LiveVoteScreen* LiveWorkspaceFlows::voteScreen() const
{
    // Gives null when there is no vote page, because qobject_cast passes a null pointer through.
    return qobject_cast<LiveVoteScreen*>(_voteScreen.data());
}

// The vote carried by the signal is not used: the page reads the controller's vote feed, so it can
// follow later changes and not just the vote that triggered the request.
void LiveWorkspaceFlows::_openVoteScreen(const LiveVote&, bool canManage, const QString& subject)
{
    // A repeated request while a vote page exists is ignored, so two vote pages are never stacked.
    if (_voteScreen)
        return;
    // The callback holds the controller through a QPointer, as the page may ask for a refresh
    // after the controller has been destroyed; the task then finishes without doing anything.
    QPointer<LiveWorkspaceController> controller(_controller);
    // Captures of a coroutine lambda live in the lambda object, not in the coroutine's frame. Code
    // added after the co_await must not read them unless the lambda is sure to be alive.
    auto onRefresh = [controller](bool join) -> QCoro::Task<> {
        if (controller)
            co_await controller->refreshSnapshot(join);
    };
    auto* page = new LiveVoteScreen(_scope, _controller->args().meetingId, _controller->voteFeed(), canManage,
                                    onRefresh, subject);
    connect(page, &LiveVoteScreen::finished, _controller, &LiveWorkspaceController::voteScreenClosed);
    _voteScreen = page;
    if (PageNavigator* navigator = PageNavigator::of(_screen)) {
        navigator->push(page);
        // The page handles key presses itself, and those reach it only while it or one of its
        // children has the focus.
        page->setFocus();
    } else {
        // The page was created without a parent, so with no navigator to push it onto it has to be
        // freed here.
        delete page;
    }
}

// --- the agenda sheet ------------------------------------------------------------------------------------

QCoro::Task<> LiveWorkspaceFlows::openAgendaSheet()
{
    QPointer<LiveWorkspaceFlows> self(this);
    QPointer<LiveWorkspaceController> controller(_controller);
    // Waits for the agenda only when there are no entries and no load is already running;
    // otherwise the sheet opens at once.
    if (_controller->state().agendaNav.isEmpty() && !_controller->state().agendaLoading)
        co_await _controller->ensureAgendaNav();
    // The user may have left during the wait. The controller can also still exist but be disposed,
    // so both are checked before its state is read.
    if (!self || !controller || controller->disposed())
        co_return;
    // The reference is taken after the last wait of this method, so it is not held across a
    // suspension in which the state could be replaced.
    const LiveWorkspaceState& s = _controller->state();
    const bool presenter = _controller->isPresenter();
    // The vote button needs a host, a started meeting and no open vote; the leading test keeps a
    // missing snapshot from being dereferenced. The value is fixed when the sheet opens, so the
    // vote button checks again when pressed.
    const bool offerVote =
        s.snapshot && s.snapshot->canHost() && s.snapshot->isStarted() && !s.snapshot->openLiveVote();

    auto* content = liveSheetContent(u"liveAgendaSheet"_s);
    auto* column = new QVBoxLayout(content);
    column->addWidget(liveSheetHeading(AppGlyph::book, L10n::t(u"Agenda"_s), {}, content));
    if (s.agendaTimer)
        column->addWidget(new LiveTimerCard(*s.agendaTimer, content));
    if (s.agendaNav.isEmpty()) {
        auto* empty =
            new KitText(L10n::t(u"No agenda items."_s), {.pixelSize = 14}, &KitPalette::mutedText, content);
        empty->setObjectName(u"liveAgendaSheetEmpty"_s);
        empty->setAlignment(Qt::AlignHCenter);
        column->addWidget(empty);
        column->addStretch();
    } else {
        auto* scroll = new QScrollArea(content);
        scroll->setFocusPolicy(Qt::NoFocus);
        // Lets the list take the width of the viewport; otherwise it would keep its own size
        // inside the scroll area.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        auto* list = new QWidget;
        auto* tiles = new QVBoxLayout(list);
        tiles->setContentsMargins(0, 0, 0, 0);
        for (const AgendaNavItem& item : s.agendaNav)
            tiles->addWidget(_agendaNavTile(item, presenter, offerVote));
        // Takes up the spare height, so a short agenda stays at the top instead of spreading over
        // the sheet.
        tiles->addStretch();
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
    }
    // The sheet is not awaited: its tiles act on the controller by themselves, so there is no
    // result to collect.
    KitModalSheet::open(_screen, content,
                        KitSheetHeight::draggable(kAgendaSheetStart, kAgendaSheetStart, kAgendaSheetMax));
}

// Builds one agenda entry: a main button that jumps to the entry's page, an optional vote button,
// and one button per attachment that jumps to that attachment's own page. Each of these actions
// also closes the sheet.
QWidget* LiveWorkspaceFlows::_agendaNavTile(const AgendaNavItem& item, bool presenter, bool offerVote)
{
    auto* tile = new QWidget;
    tile->setObjectName(u"liveAgendaTile"_s);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 4, 0, 4);
    // A title of nothing but spaces counts as missing. The index starts at zero, so an untitled
    // entry with agendaIndex 2 is shown as "Item 3".
    const QString title = item.agendaTitle.trimmed().isEmpty()
                              ? L10n::f(u"Item {0}"_s, {item.agendaIndex + 1})
                              : item.agendaTitle.trimmed();
    const int page = item.agendaStartPageNumber;
    // Shared by the main button and the attachments. The sheet is found from the tile at the
    // click, since the tile is not yet in any sheet while it is being built.
    const auto jumpTo = [this, tile](int to) {
        _controller->jumpEmbeddedTo(to);
        if (KitModalSheet* sheet = KitModalSheet::of(tile))
            sheet->dismiss();
    };
    auto* head = new QHBoxLayout;
    auto* main = new QPushButton(tile);
    main->setObjectName(u"liveAgendaTileMain"_s);
    main->setFlat(true);
    main->setAccessibleName(title);
    // A page number of 0 or less means there is nowhere to jump. Others than the presenter still
    // see the entry, but its button is disabled.
    main->setEnabled(presenter && page > 0);
    main->setStyleSheet(u"QPushButton { text-align: left; border: none; }"_s);
    auto* texts = new QVBoxLayout(main);
    texts->setContentsMargins(4, 4, 4, 4);
    auto* name =
        new KitText(title, {.pixelSize = 15, .weight = QFont::Bold}, &KitPalette::currentTitle, main);
    name->setObjectName(u"liveAgendaTileTitle"_s);
    texts->addWidget(name);
    if (page >= 1) {
        auto* pageLine =
            new KitText(L10n::f(u"Page {0}"_s, {page}), {.pixelSize = 12}, &KitPalette::mutedText, main);
        pageLine->setObjectName(u"liveAgendaTilePage"_s);
        texts->addWidget(pageLine);
    }
    // The inner layout does not count towards the button's size hint, so the height follows the
    // number of lines: page 3 shows a second line and gets 48, page 0 shows only the title and
    // gets 32.
    main->setMinimumHeight(page >= 1 ? 48 : 32);
    connect(main, &QPushButton::clicked, tile, [jumpTo, page] { jumpTo(page); });
    head->addWidget(main, 1);
    if (offerVote) {
        auto* vote = new QToolButton(tile);
        vote->setObjectName(u"liveAgendaTileVote"_s);
        vote->setAutoRaise(true);
        vote->setIcon(AppIcon::icon(AppGlyph::ballot, [] { return KitPalette::current().primary; }));
        vote->setToolTip(L10n::t(u"Start vote"_s));
        vote->setAccessibleName(L10n::t(u"Start vote"_s));
        // The agenda sheet is dismissed first, so the vote form does not open on top of it.
        // `title` is captured by value and becomes the suggested subject, including a fallback
        // such as "Item 3".
        connect(vote, &QToolButton::clicked, this, [this, tile, title] {
            if (KitModalSheet* sheet = KitModalSheet::of(tile))
                sheet->dismiss();
            // The snapshot may have gone since the tile was built. The remaining conditions are
            // left to launchVoteFlow, which asks the controller again.
            if (_controller->state().snapshot)
                spawn(launchVoteFlow(title));
        });
        head->addWidget(vote);
    }
    // The mark appears under the same condition that enables the main button, so it shows which
    // entries the presenter can jump to.
    if (presenter && page > 0) {
        auto* mark = new AppIconView(
            AppGlyph::place, 16, [] { return KitPalette::current().primary; }, tile);
        mark->setObjectName(u"liveAgendaTileMark"_s);
        head->addWidget(mark);
    }
    column->addLayout(head);
    for (const AgendaNavAttachment& a : item.attachments) {
        auto* line = new QPushButton(tile);
        line->setObjectName(u"liveAgendaAttachment"_s);
        line->setFlat(true);
        line->setAccessibleName(a.fileName);
        // An attachment is judged by its own start page, so it can be open to jumps even when the
        // entry above it has no page.
        line->setEnabled(presenter && a.startPageNumber > 0);
        line->setStyleSheet(u"QPushButton { text-align: left; border: none; }"_s);
        auto* row = new QHBoxLayout(line);
        // The left margin of 24, against 4 for the title, sets attachments in under their entry.
        row->setContentsMargins(24, 2, 4, 2);
        row->addWidget(new AppIconView(a.isVoteEntry ? AppGlyph::ballot : AppGlyph::description, 16,
                                       &KitPalette::currentMuted, line));
        auto* file = new KitText(a.fileName, {.pixelSize = 13}, &KitPalette::currentTitle, line);
        file->setMaxLines(1);
        row->addWidget(file, 1);
        if (a.startPageNumber >= 1)
            row->addWidget(new KitText(L10n::f(u"Page {0}"_s, {a.startPageNumber}), {.pixelSize = 12},
                                       &KitPalette::mutedText, line));
        line->setMinimumHeight(28);
        // The page number is copied into the handler because `a` refers into `item`, which need
        // not outlive the building of the tile.
        connect(line, &QPushButton::clicked, tile, [jumpTo, to = a.startPageNumber] { jumpTo(to); });
        column->addWidget(line);
    }
    auto* divider = new QFrame(tile);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(u"color: %1;"_s.arg(KitPalette::current().outline.name()));
    column->addWidget(divider);
    return tile;
}

// --- adding a file -----------------------------------------------------------------------------------------

QCoro::Task<std::optional<AgendaNavItem>> LiveWorkspaceFlows::pickAgendaItem(QWidget* context,
                                                                             QList<AgendaNavItem> items)
{
    // Returns the entry the user picked, or no value when the sheet was closed without a pick.
    // Both parameters are taken by value, so the coroutine owns its list while it waits.
    auto* content = liveSheetContent(u"liveAgendaPicker"_s);
    auto* column = new QVBoxLayout(content);
    column->addWidget(liveSheetHeading(AppGlyph::checklist, L10n::t(u"Add a file"_s),
                                       L10n::t(u"Choose the agenda item to add it to"_s), content));
    // The handlers and this coroutine share the result, so it can still be read after the sheet
    // and its rows are gone.
    auto chosen = std::make_shared<std::optional<AgendaNavItem>>();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const AgendaNavItem& item = items[i];
        const int position = int(i) + 1;
        // Numbering follows the place in the list and not agendaIndex: the second entry gets the
        // badge "2" and, if untitled, the name "Agenda 2".
        const QString title = item.agendaTitle.trimmed().isEmpty() ? L10n::f(u"Agenda {0}"_s, {position})
                                                                   : item.agendaTitle.trimmed();
        const QString line = item.attachments.isEmpty()
                                 ? L10n::t(u"No documents yet"_s)
                                 : L10n::f(u"{0} document(s)"_s, {int(item.attachments.size())});
        auto* row =
            livePickRow(u"liveAgendaPick"_s, QString::number(position), kNoGlyph, title, line, content);
        // Although `item` is a reference, capturing it by value copies the entry itself, so the
        // handler does not depend on the list.
        livePickOn(row, content, [chosen, item] { *chosen = item; });
        column->addWidget(row);
    }
    co_await liveShowSheet(context, content);
    co_return *chosen;
}

// Returns "library", "whiteboard", or an empty text when the sheet was closed without a pick.
// addMeetingFile compares against these exact values.
QCoro::Task<QString> LiveWorkspaceFlows::pickFileSource(QWidget* context, QString itemTitle)
{
    auto* content = liveSheetContent(u"liveFileSourcePicker"_s);
    auto* column = new QVBoxLayout(content);
    const QString heading = itemTitle.trimmed().isEmpty()
                                ? L10n::t(u"Add a file"_s)
                                : L10n::f(u"Add to \"{0}\""_s, {itemTitle.trimmed()});
    column->addWidget(liveSheetHeading(AppGlyph::addCircle, heading, {}, content));
    auto chosen = std::make_shared<QString>();
    const QList<std::tuple<QString, AppGlyph, QString, QString>> sources{
        {u"library"_s, AppGlyph::folder, L10n::t(u"From Document Library"_s),
         L10n::t(u"Pick an existing document"_s)},
        {u"whiteboard"_s, AppGlyph::gesture, L10n::t(u"Blank whiteboard"_s),
         L10n::t(u"Add an empty page to annotate"_s)}};
    for (const auto& [value, glyph, title, line] : sources) {
        // The value also completes the object name, giving "liveSource_library" and
        // "liveSource_whiteboard", so changing a value renames its row too.
        auto* row = livePickRow(u"liveSource_"_s + value, {}, glyph, title, line, content);
        livePickOn(row, content, [chosen, value = value] { *chosen = value; });
        column->addWidget(row);
    }
    co_await liveShowSheet(context, content);
    co_return *chosen;
}

// Asks for the agenda entry, then the source, then, for the library only, the document. Leaving
// any of these steps without a choice ends the flow silently and adds nothing.
QCoro::Task<> LiveWorkspaceFlows::addMeetingFile()
{
    QPointer<LiveWorkspaceFlows> self(this);
    QPointer<LiveWorkspaceController> controller(_controller);
    co_await _controller->ensureAgendaNav();
    if (!self || !controller || controller->disposed())
        co_return;
    // Copied rather than referenced, because the controller's state may change while the pickers
    // are open.
    const QList<AgendaNavItem> agenda = _controller->state().agendaNav;
    if (agenda.isEmpty()) {
        _controller->toast(L10n::t(u"This meeting has no agenda items yet."_s));
        co_return;
    }
    QWidget* screen = _screen;
    const std::optional<AgendaNavItem> item = co_await pickAgendaItem(screen, agenda);
    // This check is repeated after every wait, as the workspace can be closed while a sheet is
    // showing. It has to come before any further use of members.
    if (!self || !controller || controller->disposed() || !item)
        co_return;
    const QString source = co_await pickFileSource(screen, item->agendaTitle);
    if (!self || !controller || controller->disposed() || source.isEmpty())
        co_return;
    // Stays empty for the whiteboard, so the controller receives an entry with an empty file id
    // when no library document is involved.
    QString fileId;
    if (source == u"library"_s) {
        const LibraryFileChoiceRoute route;
        const std::optional<DocFile> file = co_await screenRegistry().ask(screen, _scope, route);
        if (!self || !controller || controller->disposed() || !file)
            co_return;
        fileId = file->id;
    }
    co_await controller->addMeetingFile(*item, fileId);
}

// --- live votes, decisions and resolutions
// --------------------------------------------------------------------

QCoro::Task<> LiveWorkspaceFlows::launchVoteFlow(QString presetSubject)
{
    // Checked before anything is built, so the form never appears when a vote may not be started.
    // This also covers an agenda sheet whose vote button was created under earlier conditions.
    if (!_controller->mayLaunchVote())
        co_return;
    QPointer<LiveWorkspaceFlows> self(this);
    auto* content = liveSheetContent(u"liveLaunchSheet"_s);
    auto* column = new QVBoxLayout(content);
    column->addWidget(liveSheetHeading(AppGlyph::ballot, L10n::t(u"Start vote"_s), {}, content));
    const auto label = [content, column](const QString& text) {
        column->addWidget(new KitText(text, {.pixelSize = 13, .weight = QFont::DemiBold},
                                      &KitPalette::currentTitle, content));
    };
    label(L10n::t(u"Motion / subject"_s));
    auto* subject = new QLineEdit(presetSubject.trimmed(), content);
    subject->setObjectName(u"liveLaunchSubject"_s);
    subject->setPlaceholderText(L10n::t(u"What is being voted on?"_s));
    subject->setAccessibleName(L10n::t(u"Motion / subject"_s));
    column->addWidget(subject);
    label(L10n::t(u"Vote type"_s));
    auto* type = new QComboBox(content);
    type->setObjectName(u"liveLaunchType"_s);
    type->setAccessibleName(L10n::t(u"Vote type"_s));
    // Each entry pairs a translated text with a fixed value. The handler below reads only the
    // value, so the display language does not affect what is launched. An untouched box has its
    // first entry selected, here "ApproveRejectAbstain".
    type->addItem(L10n::t(u"Approve / Reject / Abstain"_s), u"ApproveRejectAbstain"_s);
    type->addItem(L10n::t(u"Yes / No"_s), u"YesNo"_s);
    type->addItem(L10n::t(u"Custom"_s), u"Custom"_s);
    column->addWidget(type);
    label(L10n::t(u"Pass rule"_s));
    auto* rule = new QComboBox(content);
    rule->setObjectName(u"liveLaunchRule"_s);
    rule->setAccessibleName(L10n::t(u"Pass rule"_s));
    rule->addItem(L10n::t(u"Simple majority"_s), u"Majority"_s);
    rule->addItem(L10n::t(u"Two-thirds majority"_s), u"SuperMajority"_s);
    rule->addItem(L10n::t(u"Unanimous"_s), u"Unanimous"_s);
    column->addWidget(rule);
    auto* anonymousRow = new QHBoxLayout;
    auto* anonymousText =
        new KitText(L10n::t(u"Anonymous ballot"_s), {.pixelSize = 14}, &KitPalette::currentTitle, content);
    anonymousRow->addWidget(anonymousText, 1);
    auto* anonymous = new ToggleSwitch(content);
    anonymous->setObjectName(u"liveLaunchAnonymous"_s);
    anonymous->setAccessibleName(L10n::t(u"Anonymous ballot"_s));
    anonymousRow->addWidget(anonymous);
    column->addLayout(anonymousRow);
    auto* start = KitButton::filled(L10n::t(u"Start vote"_s), content, AppGlyph::ballot);
    start->setObjectName(u"liveLaunchStart"_s);
    column->addWidget(start);
    column->addSpacing(16);
    // Tells a press on the start button from a plain dismissal. Without it, closing the sheet
    // would launch a vote with default settings.
    auto confirmed = std::make_shared<bool>(false);
    auto launch = std::make_shared<LiveWorkspaceController::VoteLaunch>();
    // The fields are read here, while they still exist, and not after the wait, when the content
    // may be destroyed. Dismissing comes last, so both shared objects are complete before the
    // coroutine resumes.
    connect(start, &QPushButton::clicked, content,
            [confirmed, launch, content, subject, type, rule, anonymous] {
                // A drop-down without a selection falls back to its default.
                launch->subject = subject->text();
                if (type->currentIndex() >= 0)
                    launch->voteType = type->currentData().toString();
                if (rule->currentIndex() >= 0)
                    launch->voteMode = rule->currentData().toString();
                launch->anonymous = anonymous->isChecked();
                *confirmed = true;
                if (KitModalSheet* sheet = KitModalSheet::of(content))
                    sheet->dismiss();
            });
    // Return in the subject field only moves the focus to the start button, so a vote is not
    // launched before its type and rule can be looked at.
    connect(subject, &QLineEdit::returnPressed, start, qOverload<>(&QPushButton::setFocus));
    // liveShowSheet is not used here because the subject field has to get the focus between
    // opening the sheet and waiting for it.
    QPointer<KitModalSheet> modal = KitModalSheet::open(_screen, content, KitSheetHeight::fitting(0.9));
    subject->setFocus();
    co_await signalOrGone(modal.data(), &KitModalSheet::closed);
    if (!self || !*confirmed)
        co_return;
    co_await _controller->launchVote(*launch);
}

QCoro::Task<> LiveWorkspaceFlows::recordDecision()
{
    QPointer<LiveWorkspaceFlows> self(this);
    PromptField title;
    // The keys "title" and "text" must match the lookups after the prompt. QMap::value returns an
    // empty text for an unknown key, so a mismatch would go unnoticed and lose the entry.
    title.key = u"title"_s;
    title.label = L10n::t(u"Title"_s);
    title.keyboardType = PromptKeyboard::text;
    PromptField details;
    details.key = u"text"_s;
    details.label = L10n::t(u"Details"_s);
    details.keyboardType = PromptKeyboard::multiline;
    details.minLines = 2;
    details.maxLines = 4;
    details.autofocus = false;
    const QList<PromptField> fields{title, details};
    const QString confirm = L10n::t(u"Record"_s);
    const QString heading = L10n::t(u"Record decision"_s);
    const std::optional<QMap<QString, QString>> answer =
        co_await promptFields(_screen, fields, confirm, heading);
    // No answer means the prompt was left without confirming, and nothing is recorded.
    if (!self || !answer)
        co_return;
    const QString decisionTitle = answer->value(u"title"_s);
    const QString text = answer->value(u"text"_s);
    co_await _controller->recordDecision(decisionTitle, text);
}

QCoro::Task<> LiveWorkspaceFlows::openAgendaVote(QString resolutionId)
{
    // An id that is blank after trimming ends the flow before a page is opened.
    const QString id = resolutionId.trimmed();
    if (id.isEmpty())
        co_return;
    QPointer<LiveWorkspaceFlows> self(this);
    QPointer<QWidget> page = screenRegistry().push(
        _screen, _scope,
        ResolutionDetailRoute{.resolutionId = id, .title = L10n::t(u"Resolution vote"_s), .pollLive = true});
    // The page's destruction marks the user's return to the workspace. If no page was opened there
    // is nothing to wait for, and the flow goes straight to the refresh.
    if (page)
        co_await signalOrGone(page.data(), &QObject::destroyed);
    // `self` has to be tested first, as `_controller` is a member of an object that may be gone.
    // The refresh fetches what may have changed on the page and is spawned, so this flow ends
    // without waiting for it.
    if (self && !_controller->disposed())
        spawn(_controller->refreshResolution());
}

// Differs from openAgendaVote in that it does not ask for live polling, passes the id on as given,
// and neither waits for the page nor refreshes the resolution afterwards.
void LiveWorkspaceFlows::openResolutionForm(const QString& resolutionId, const QString& title)
{
    screenRegistry().push(
        _screen, _scope,
        ResolutionDetailRoute{.resolutionId = resolutionId, .title = title, .pollLive = false});
}

} // namespace quorvel
