/*
 * Shows the user's notes for a document with a search field, and lets them add, edit and delete
 * notes through the repository. `_add` and `_edit` ask for the text with `_prompt`, and they and
 * `_delete` pass their request to `_write`; when it succeeds they call `_reload`, which fetches
 * the list again instead of patching `_notes`. `_showNotes` then turns `_loading` and `_notes`
 * into one of three stacked pages. Each coroutine that goes on to use the panel after waiting
 * keeps a copy of `_alive` and checks it first.
 */
#include "features/reviewpack/ui/my_notes_panel.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/input_dialog.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/reviewpack/review_pack_repository.h"
#include "features/reviewpack/ui/annotation_sheets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A free coroutine taking its arguments by value, as are the two below: the frame owns the copies,
// so they last until the request ends, whatever happens to the panel or to the lambda that started
// it.
QCoro::Task<> createNote(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QString documentId,
                         QString text, int page)
{
    co_await repo->createMyNote(meetingId, documentId, text, page);
}

QCoro::Task<> updateNote(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QString noteId,
                         QString documentId, QString text, std::optional<int> page)
{
    co_await repo->updateMyNote(meetingId, noteId, documentId, text, page);
}

QCoro::Task<> deleteNote(std::shared_ptr<ReviewPackRepository> repo, QString meetingId, QString noteId)
{
    co_await repo->deleteMyNote(meetingId, noteId);
}

} // namespace

MyNotesPanel::MyNotesPanel(MyNotesParams params, QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params))
{
    setObjectName(u"myNotesPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Space::xs, 0, Space::md);
    column->setSpacing(Space::sm);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(Space::xl, 0, Space::lg, 0);
    auto* title = new KitText(
        L10n::t(u"My notes"_s), TextStyle::titleSemibold, [] { return KitPalette::current().title; }, this);
    head->addWidget(title, 1);
    _addButton = KitButton::text(L10n::t(u"Add note"_s), this);
    _addButton->setObjectName(u"notesAddButton"_s);
    _addButton->setIcon(AppIcon::icon(AppIcon::add, [] { return KitPalette::current().primary; }));
    connect(_addButton, &QPushButton::clicked, this, [this] { spawn(_add()); });
    head->addWidget(_addButton);
    column->addLayout(head);
    // The first callback just records the trimmed text, while the second also fetches. A reload
    // started for another reason, such as after adding a note, therefore searches for the latest
    // recorded text too.
    _searchField = new AppSearchField(
        L10n::t(u"Search notes"_s), [this](const QString& text) { _search = text.trimmed(); },
        [this](const QString& text) {
            _search = text.trimmed();
            spawn(_reload());
        },
        AppSearchField::kInsets, this);
    column->addWidget(_searchField);
    // The order of adding fixes the page numbers that `_showNotes` uses: 0 is the spinner, 1 the
    // empty hint and 2 the list.
    _body = new QStackedWidget(this);
    auto* spinner = new QWidget(_body);
    auto* spinnerColumn = new QVBoxLayout(spinner);
    spinnerColumn->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, spinner), 0, Qt::AlignCenter);
    _body->addWidget(spinner);
    auto* empty = new KitText(
        L10n::t(u"No notes yet."_s), {}, [] { return KitPalette::current().muted; }, _body);
    empty->setObjectName(u"notesEmpty"_s);
    empty->setAlignment(Qt::AlignCenter);
    _body->addWidget(empty);
    auto* scroll = new KitScrollArea(_body);
    _list = new QWidget;
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    scroll->setContent(_list);
    _body->addWidget(scroll);
    column->addWidget(_body, 1);
    // `_loading` starts out true, so this puts up the spinner before the first fetch begins.
    _showNotes();
    spawn(_reload());
}

// Running coroutines share this flag and outlive the panel, so they learn from it that `this` can
// no longer be used.
MyNotesPanel::~MyNotesPanel()
{
    *_alive = false;
}

// Loading wins over the contents, so the spinner also covers notes that are already there. Both
// early returns leave the old rows built but out of sight; they are replaced the next time there
// are notes to list.
void MyNotesPanel::_showNotes()
{
    if (_loading) {
        _body->setCurrentIndex(0);
        return;
    }
    if (_notes.isEmpty()) {
        _body->setCurrentIndex(1);
        return;
    }
    // `takeAt` passes ownership of the layout item to the caller, and deleting the item does not
    // delete its widget, so both are deleted. For the closing stretch `widget()` is null and
    // deleting that does nothing.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const PackAnnotation& note : _notes) {
        auto* buttons = new QWidget;
        auto* line = new QHBoxLayout(buttons);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        auto* edit = new KitIconButton(buttons);
        edit->setObjectName(u"noteEdit"_s);
        edit->setIcon(AppIcon::icon(AppIcon::edit, [] { return KitPalette::current().muted; }));
        edit->setToolTip(L10n::t(u"Edit note"_s));
        // The lambda holds its own copy of the note, so it does not depend on `_notes`, which a
        // reload replaces.
        connect(edit, &QToolButton::clicked, this, [this, note] { spawn(_edit(note)); });
        auto* remove = new KitIconButton(buttons);
        remove->setObjectName(u"noteDelete"_s);
        remove->setIcon(AppIcon::icon(AppIcon::deleteOutline, QColor::fromRgba(KitPalette::kRed)));
        remove->setToolTip(L10n::t(u"Delete"_s));
        connect(remove, &QToolButton::clicked, this, [this, note] { spawn(_delete(note)); });
        line->addWidget(edit);
        line->addWidget(remove);
        std::function<void()> tap;
        // Pages count from 1. A note on page 0 gets an empty `tap`, no "Page" subtitle and,
        // further down, the plain arrow cursor.
        if (note.pageNo >= 1)
            tap = [this, page = note.pageNo] {
                if (KitModalSheet* sheet = KitModalSheet::of(this))
                    sheet->dismiss();
                if (_params.onGoToPage)
                    _params.onGoToPage(page);
            };
        QWidget* row = sheetRow(nullptr, note.noteText,
                                note.pageNo >= 1 ? L10n::f(u"Page {0}"_s, {note.pageNo}) : QString(), buttons,
                                tap, _list);
        row->setObjectName(u"noteRow"_s);
        row->setProperty("noteId", note.id);
        // The row's buttons stay usable on a row that cannot be tapped.
        row->setEnabled(true);
        if (!tap)
            row->setCursor(Qt::ArrowCursor);
        _rows->addWidget(row);
        _rows->addWidget(sheetDivider(_list));
    }
    // The loop above removed the earlier stretch along with the rows, so it is added again on each
    // rebuild.
    _rows->addStretch(1);
    _body->setCurrentIndex(2);
}

// Fetches the notes matching the current search and redraws. The arguments are copied into the
// frame before the wait, so text typed meanwhile does not alter a request already under way.
QCoro::Task<> MyNotesPanel::_reload()
{
    const std::shared_ptr<bool> alive = _alive;
    _loading = true;
    _showNotes();
    const std::shared_ptr<ReviewPackRepository> repo = _params.repository;
    const QString meetingId = _params.meetingId;
    const QString documentId = _params.documentArchiveId;
    const QString search = _search;
    QList<PackAnnotation> notes;
    bool failed = false;
    try {
        notes = co_await repo->getMyNotes(meetingId, documentId, search);
    } catch (...) {
        failed = true;
    }
    // Nothing may touch a member before this check, as the panel can be destroyed during the
    // fetch.
    if (!*alive)
        co_return;
    // A failed fetch keeps the notes shown before.
    if (!failed)
        _notes = notes;
    // Reached after a failure as well, so the spinner goes away and `_reloads` counts the attempt
    // either way.
    _loading = false;
    ++_reloads;
    _showNotes();
}

// Turns an exception into a message and false, so callers test a bool and need no handler of their
// own. It uses no member, so it can run to its end after the panel is destroyed. Taking `write` by
// value keeps the function and its captures alive during the wait.
QCoro::Task<bool> MyNotesPanel::_write(std::function<QCoro::Task<>()> write)
{
    std::exception_ptr failure;
    try {
        co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        rootScaffoldMessengerKey.showMessage(L10n::f(u"Failed: {0}"_s, {userErrorMessage(failure)}));
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> MyNotesPanel::_prompt(QString title, QString initial)
{
    PromptTextOptions options;
    options.hint = L10n::t(u"Type your note…"_s);
    options.initial = initial;
    options.maxLines = 5;
    options.okLabel = L10n::t(u"Save"_s);
    co_return co_await promptText(this, title, options);
}

// Stops without a request if the panel has gone, the prompt was cancelled or the text is blank.
// Spaces at the ends are cut: "  check totals " is sent as "check totals", and "   " is not sent.
QCoro::Task<> MyNotesPanel::_add()
{
    const std::shared_ptr<bool> alive = _alive;
    const QString title = L10n::t(u"Add note"_s);
    const std::optional<QString> answer = co_await _prompt(title);
    if (!*alive || !answer || answer->trimmed().isEmpty())
        co_return;
    // The lambda copies what the request needs and returns the task of `createNote`. It is not a
    // coroutine itself, so the running request does not depend on the lambda's captures.
    const std::function<QCoro::Task<>()> write = [repo = _params.repository, meetingId = _params.meetingId,
                                                  documentId = _params.documentArchiveId,
                                                  text = answer->trimmed(), page = _params.page] {
        return createNote(repo, meetingId, documentId, text, page);
    };
    const bool done = co_await _write(write);
    // A failed write skips the reload, leaving the list as it was. `_alive` is tested again
    // because the panel may have closed while the write ran.
    if (done && *alive)
        co_await _reload();
}

// Takes the note by value, since the rows and `_notes` can be replaced while the prompt is open.
QCoro::Task<> MyNotesPanel::_edit(PackAnnotation note)
{
    const std::shared_ptr<bool> alive = _alive;
    const QString title = L10n::t(u"Edit note"_s);
    const QString initial = note.noteText;
    const std::optional<QString> answer = co_await _prompt(title, initial);
    if (!*alive || !answer)
        co_return;
    // Page 0 stands for no page and is passed as an empty optional, whereas a note on page 7 is
    // sent with 7, so an edit keeps the note's page.
    const std::optional<int> page = note.pageNo != 0 ? std::optional<int>(note.pageNo) : std::nullopt;
    const std::function<QCoro::Task<>()> write = [repo = _params.repository, meetingId = _params.meetingId,
                                                  id = note.id, documentId = _params.documentArchiveId,
                                                  text = answer->trimmed(), page] {
        return updateNote(repo, meetingId, id, documentId, text, page);
    };
    const bool done = co_await _write(write);
    if (done && *alive)
        co_await _reload();
}

// Works from the note's id and the meeting's id alone, both copied into the request before it
// starts.
QCoro::Task<> MyNotesPanel::_delete(PackAnnotation note)
{
    const std::shared_ptr<bool> alive = _alive;
    const std::function<QCoro::Task<>()> write = [repo = _params.repository, meetingId = _params.meetingId,
                                                  id = note.id] { return deleteNote(repo, meetingId, id); };
    const bool done = co_await _write(write);
    if (done && *alive)
        co_await _reload();
}

} // namespace quorvel
