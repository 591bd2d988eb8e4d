/*
 * Builds the body of a sheet that lists a pack's annotations and the meeting's action items under
 * three tabs. Picking a tab goes through `selectTab`, which stores it and has `_show` throw away
 * the old body and build a new one from `_params`, or from the loaded items for "Actions". Those
 * items come from the coroutine `_loadActions`, which moves `_actionsState` from idle through
 * loading to failed or loaded and redraws if its tab is still selected. A tapped row closes the
 * sheet first and then runs the caller's callback.
 */
#include "features/reviewpack/ui/annotations_list_sheet.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"
#include "features/reviewpack/annotation_editing.h"
#include "features/reviewpack/ui/annotation_sheets.h"
#include "features/reviewpack/ui/pack_annotation_painting.h"

#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Returned without a parent, like the other bodies; `_show` adopts whichever widget it is given.
QWidget* emptyHint(const QString& text)
{
    auto* hint = new KitText(text, {}, [] { return KitPalette::current().muted; });
    hint->setObjectName(u"listEmptyHint"_s);
    hint->setAlignment(Qt::AlignCenter);
    return hint;
}

QWidget* scrolling(QWidget* list)
{
    auto* scroll = new KitScrollArea;
    scroll->setContent(list);
    return scroll;
}

} // namespace

AnnotationsListSheet::AnnotationsListSheet(AnnotationsListParams params, QWidget* parent)
    : QWidget(parent)
    , _params(std::move(params))
{
    setObjectName(u"annotationsListSheet"_s);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, Space::xs, 0, Space::md);
    _column->setSpacing(Space::sm);
    _tabs = new AppSegmentedTabs(
        {{u"all"_s, L10n::t(u"All"_s)},
         {u"mine"_s, L10n::t(u"My annotations"_s)},
         {u"actions"_s, L10n::t(u"Actions"_s)}},
        _tab, [this](const QString& tab) { selectTab(tab); }, AppSegmentedTabs::kFirstRowInsets, this);
    _column->addWidget(_tabs);
    _column->addWidget(sheetDivider(this));
    _show();
}

// A suspended `_loadActions` holds its own reference to this flag, so it can still read it after
// the sheet is gone and stop there.
AnnotationsListSheet::~AnnotationsListSheet()
{
    *_alive = false;
}

// Only the idle state starts a load, so leaving "Actions" and coming back reuses the result, and a
// failed load keeps showing its message instead of being tried again.
void AnnotationsListSheet::selectTab(const QString& tab)
{
    _tab = tab;
    _tabs->setSelected(tab);
    // The first visit of "Actions" loads the items; the load serves for the sheet's life.
    if (tab == u"actions"_s && _actionsState == ActionsState::idle)
        spawn(_loadActions());
    // Runs after the load was started, so the body is built from the state that `_loadActions` has
    // already set.
    _show();
}

void AnnotationsListSheet::_show()
{
    // The old body goes at once: nothing inside it is running (tabs and loads live outside it).
    delete _body;
    // `_body` dangles until this assignment, so the two builders must not read it.
    _body = _tab == u"actions"_s ? _actionsBody() : _annotationsBody(_tab == u"mine"_s);
    // The builders return a widget with no parent, and this hands its ownership to the sheet.
    // Changing the parent also hides a widget, hence the explicit `show()` below.
    _body->setParent(this);
    _column->addWidget(_body, 1);
    _body->show();
}

// Outside a modal sheet there is nothing to dismiss, and the row callbacks still run after this
// call.
void AnnotationsListSheet::_close()
{
    if (KitModalSheet* sheet = KitModalSheet::of(this))
        sheet->dismiss();
}

// Filters into a copy, so `_params.annotations` keeps its order for the next tab change.
// Annotations of type "action" are left out of both tabs, which means that a pack holding nothing
// else gets the empty hint.
QWidget* AnnotationsListSheet::_annotationsBody(bool mineOnly)
{
    QList<PackAnnotation> rows;
    for (const PackAnnotation& a : _params.annotations)
        if (a.annotationType != u"action"_s && (!mineOnly || annoedit::isMine(a, _params.myName)))
            rows.append(a);
    // The stable sort keeps the given order within a page: annotations A on page 3, B on page 1
    // and C on page 3 come out as B, A, C.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PackAnnotation& l, const PackAnnotation& r) { return l.pageNo < r.pageNo; });
    if (rows.isEmpty())
        return emptyHint(mineOnly ? L10n::t(u"You have no annotations yet."_s)
                                  : L10n::t(u"No annotations yet."_s));
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PackAnnotation& a : rows) {
        auto* remove = new KitIconButton;
        remove->setObjectName(u"annotationDelete"_s);
        remove->setIcon(AppIcon::icon(AppIcon::deleteOutline, QColor::fromRgba(KitPalette::kRed)));
        remove->setToolTip(L10n::t(u"Delete"_s));
        connect(remove, &QToolButton::clicked, this, [this, a] {
            // The callback is copied to a local before the sheet closes, so the call does not go
            // through `_params` afterwards. The row taps below and in `_actionsBody` do the same.
            const auto onDelete = _params.onDelete;
            _close();
            if (onDelete)
                onDelete(a);
        });
        // A title is the note's own text where there is some, otherwise the name of its type, so
        // no row is left untitled for lack of a note.
        const QString title = a.noteText.isEmpty() ? annotationTypeLabel(a.annotationType) : a.noteText;
        const QString subtitle = ComposedText::join(
            {L10n::f(u"Page {0}"_s, {a.pageNo}), a.isShared ? L10n::t(u"Shared"_s) : L10n::t(u"Private"_s)},
            u" • "_s);
        auto* icon = new AnnotationTypeIcon(a.annotationType,
                                            a.data.color.value_or(QColor::fromRgba(annopaint::kAccent)), 24);
        QWidget* row = sheetRow(
            icon, title, subtitle, remove,
            [this, page = a.pageNo] {
                const auto go = _params.onGoToPage;
                _close();
                if (go)
                    go(page);
            },
            list);
        row->setObjectName(u"annotationRow"_s);
        column->addWidget(row);
        column->addWidget(sheetDivider(list));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    return scrolling(list);
}

// Only the item's address is lowered here, so `myEmail` must already be in lower case to match. An
// empty `myEmail` is ruled out first, otherwise an item with no address would count as the user's
// own.
QString AnnotationsListSheet::assigneeLabel(const MeetingActionItem& item, const QString& myEmail)
{
    if (!myEmail.isEmpty() && item.assignedToEmail.toLower() == myEmail)
        return L10n::t(u"Me"_s);
    if (!item.assignedToName.isEmpty())
        return item.assignedToName;
    if (!item.assignedToEmail.isEmpty())
        return item.assignedToEmail;
    return L10n::t(u"Unassigned"_s);
}

// Picks the body by state: a spinner while idle or loading, the error text after a failure, a hint
// for an empty result, and otherwise one row per item in the order received.
QWidget* AnnotationsListSheet::_actionsBody()
{
    if (_actionsState == ActionsState::loading || _actionsState == ActionsState::idle) {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, holder), 0, Qt::AlignCenter);
        return holder;
    }
    if (_actionsState == ActionsState::failed)
        return emptyHint(L10n::t(u"Couldn’t load actions: "_s) + _actionsError);
    if (_actions.isEmpty())
        return emptyHint(L10n::t(u"No action items yet."_s));
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const MeetingActionItem& item : _actions) {
        QWidget* page = nullptr;
        // The page label needs a page of 1 or more: 4 gives "Page 4", while 0 or no value leaves
        // `page` null and the row without a trailing widget.
        if (item.sourcePageNo && *item.sourcePageNo >= 1)
            page = new KitText(L10n::f(u"Page {0}"_s, {*item.sourcePageNo}), TextStyle::caption,
                               [] { return KitPalette::current().muted; });
        auto* icon = new AppIconView(AppIcon::checkCircle, IconSize::toolbar,
                                     [] { return QColor::fromRgba(annopaint::kAccent); });
        QWidget* row = sheetRow(
            icon, item.text.isEmpty() ? L10n::t(u"Action"_s) : item.text,
            assigneeLabel(item, _params.myEmail), page,
            [this, item] {
                const auto open = _params.onOpenAction;
                _close();
                if (open)
                    open(item);
            },
            list);
        row->setObjectName(u"actionRow"_s);
        column->addWidget(row);
        column->addWidget(sheetDivider(list));
    }
    column->addStretch(1);
    return scrolling(list);
}

QCoro::Task<> AnnotationsListSheet::_loadActions()
{
    // Copied before the first suspension, because after it the sheet may be gone and `_alive` with
    // it.
    const std::shared_ptr<bool> alive = _alive;
    _actionsState = ActionsState::loading;
    ++_actionLoads;
    // The copy lives in the coroutine's frame, so the function object and anything it captured
    // last until the load ends, even if the sheet is destroyed meanwhile.
    const auto load = _params.loadActions;
    QList<MeetingActionItem> items;
    std::exception_ptr failure;
    try {
        // With no loader given, `items` stays empty and the state still becomes loaded, which
        // shows "No action items yet."
        if (load)
            items = co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before any member is touched; the result of a load that outlives its sheet is
    // dropped.
    if (!*alive)
        co_return;
    if (failure) {
        _actionsState = ActionsState::failed;
        _actionsError = userErrorMessage(failure);
    } else {
        _actionsState = ActionsState::loaded;
        _actions = items;
    }
    // On another tab the result is just stored, since a redraw would rebuild a list that has not
    // changed; `selectTab` shows it later.
    if (_tab == u"actions"_s)
        _show();
}

} // namespace quorvel
