/*
 * Lets the user walk through folders with a breadcrumb strip and a listing of the folder at the
 * end of the path. Opening a folder or cutting the path back changes _path, redraws the crumbs,
 * calls _moved and then watches the contents of the new folder. Updates arrive in _showListing,
 * which remembers the latest data so that rebuild can redraw it without another request. The
 * constructor prepares the widgets but watches nothing, so start() has to be called before a
 * listing appears.
 */
#include "features/documents/ui/doc_picker_base.h"

#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/state/provider_subscription.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "features/documents/documents_providers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

// The path starts with the root, which has an empty id, and never becomes empty, as cutTo keeps at
// least the first entry.
DocPickerBase::DocPickerBase(ProviderScope& scope, const QString& title, QWidget* parent)
    : PageScaffold(title, new QWidget, {}, parent)
    , _scope(scope)
    , _path{{QString(), L10n::t(u"Document Center"_s)}}
{
    _column = new QVBoxLayout(body());
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    auto* scroller = new QScrollArea;
    scroller->setObjectName(u"breadcrumb"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    // The crumbs take the focus themselves; the strip holding them is no stop of its own.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->viewport()->setAutoFillBackground(false);
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    _crumbRow = new QHBoxLayout(row);
    _crumbRow->setContentsMargins(Space::md, Space::xs, Space::md, Space::xs);
    _crumbRow->setSpacing(Space::xxs);
    scroller->setWidget(row);
    scroller->setFixedHeight(Size::stripHeight);
    _crumbs = scroller;
    _column->addWidget(_crumbs);

    _listing = new AsyncValueWidget;
    _listing->setObjectName(u"pickerListing"_s);
    // Asks for current() when retry is pressed, so it applies to the folder shown then, not to the
    // one shown at construction.
    _listing->setOnRetry([this] { _scope.invalidate(docContentsProvider(current())); });
    _buildCrumbs();
}

void DocPickerBase::start()
{
    _watch();
}

// The path is extended before _watch, which picks the folder through current().
void DocPickerBase::open(const QString& id, const QString& name)
{
    _path.append({id, name});
    _buildCrumbs();
    _moved();
    _watch();
}

// The entry at index stays as the new end: with four entries, cutTo(1) keeps entries 0 and 1. The
// last index is refused because that folder is already shown.
void DocPickerBase::cutTo(int index)
{
    if (index < 0 || index >= _path.size() - 1)
        return;
    _path.resize(index + 1);
    _buildCrumbs();
    _moved();
    _watch();
}

// Does nothing until the current folder has delivered data.
void DocPickerBase::rebuild()
{
    if (_last)
        _listing->setValue(AsyncValue<DocContents>::data(*_last),
                           [this](const DocContents& c) { return _buildListing(c); });
}

void DocPickerBase::_watch()
{
    // The old subscription goes first so that updates of the folder just left no longer reach the
    // listing. Clearing _last keeps rebuild from drawing that folder's contents under the new
    // path.
    delete _subscription;
    _last.reset();
    _subscription = _scope.watch(this, docContentsProvider(current()), &DocPickerBase::_showListing);
}

void DocPickerBase::_showListing(const AsyncValue<DocContents>& contents)
{
    // A loading or failed state without a value leaves the remembered data alone.
    if (const DocContents* value = contents.valueOrNull())
        _last = *value;
    _listing->setValue(contents, [this](const DocContents& c) { return _buildListing(c); });
}

void DocPickerBase::_buildCrumbs()
{
    // takeAt hands over the layout item but not its widget, so both are disposed of here; the
    // closing stretch has no widget. Widgets are deleted later because a crumb's own click can
    // lead here through cutTo.
    while (QLayoutItem* item = _crumbRow->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (int i = 0; i < _path.size(); ++i) {
        if (i > 0) {
            auto* chevron = new AppIconView(AppIcon::chevronForward, IconSize::small,
                                            [] { return KitPalette::current().muted; });
            _crumbRow->addWidget(chevron, 0, Qt::AlignVCenter);
        }
        QPushButton* crumb = KitButton::text(_path[i].name, nullptr);
        crumb->setObjectName(u"crumb"_s);
        crumb->setProperty("index", i);
        // The folder shown cannot be opened again.
        crumb->setEnabled(i < _path.size() - 1);
        connect(crumb, &QPushButton::clicked, this, [this, i] { cutTo(i); });
        _crumbRow->addWidget(crumb, 0, Qt::AlignVCenter);
    }
    _crumbRow->addStretch(1);
}

} // namespace quorvel
