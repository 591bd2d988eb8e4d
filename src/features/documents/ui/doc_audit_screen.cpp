/*
 * Shows the audit trail that docAuditProvider gives for one key. The constructor watches the
 * provider, _showTrail hands each value to the AsyncValueWidget, and the builder passed with it
 * turns the entries into a page through _list and _tile. The refresh button, the reload key and
 * the retry action end in invalidating that same key, so a new trail comes back along the same
 * path. The static helpers depend on the entry and the language alone, not on a screen.
 */
#include "features/documents/ui/doc_audit_screen.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/reload_key.h"
#include "features/documents/ui/doc_page_parts.h"

#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

using namespace doc_parts;

namespace {

// Made in a function because the base class takes the button before the constructor body runs. The
// body finds it again by object name, so the name here and the one given to findChild must stay
// the same.
KitIconButton* refreshButton()
{
    auto* button = new KitIconButton;
    button->setObjectName(u"refreshActivity"_s);
    return button;
}

struct ActionLook {
    // Asked at every use, so the label follows the language.
    QString (*label)();
    AppIcon::Glyph icon;
};

// By action name in lower case.
const QHash<QString, ActionLook>& actionLooks()
{
    // Keys must be written in lower case, since the lookups lower the name first:
    // "DownloadOriginal" becomes "downloadoriginal" and shows "Downloaded". A key with a capital
    // letter would never be found.
    static const QHash<QString, ActionLook> looks{
        {u"upload"_s, {[] { return L10n::t(u"Uploaded"_s); }, AppIcon::addCircle}},
        {u"download"_s, {[] { return L10n::t(u"Downloaded"_s); }, AppIcon::download}},
        {u"downloadoriginal"_s, {[] { return L10n::t(u"Downloaded"_s); }, AppIcon::download}},
        {u"preview"_s, {[] { return L10n::t(u"Viewed"_s); }, AppIcon::visibility}},
        {u"view"_s, {[] { return L10n::t(u"Viewed"_s); }, AppIcon::visibility}},
        {u"rename"_s, {[] { return L10n::t(u"Renamed"_s); }, AppIcon::edit}},
        {u"move"_s, {[] { return L10n::t(u"Moved"_s); }, AppIcon::send}},
        {u"copy"_s, {[] { return L10n::t(u"Copied"_s); }, AppIcon::description}},
        {u"delete"_s, {[] { return L10n::t(u"Deleted"_s); }, AppIcon::deleteOutline}},
        {u"create"_s, {[] { return L10n::t(u"Created"_s); }, AppIcon::folder}},
        {u"changestatus"_s, {[] { return L10n::t(u"Status changed"_s); }, AppIcon::flag}},
        {u"workflowstatus"_s, {[] { return L10n::t(u"Status changed"_s); }, AppIcon::flag}},
        {u"replaceversion"_s, {[] { return L10n::t(u"New version uploaded"_s); }, AppIcon::schedule}},
        {u"restoreversion"_s, {[] { return L10n::t(u"Version restored"_s); }, AppIcon::schedule}},
        {u"updatedescription"_s, {[] { return L10n::t(u"Description updated"_s); }, AppIcon::sparkle}},
        {u"changesequence"_s, {[] { return L10n::t(u"Reordered"_s); }, AppIcon::sparkle}},
        {u"sign"_s, {[] { return L10n::t(u"Signed"_s); }, AppIcon::signature}},
    };
    return looks;
}

} // namespace

// The cast of body() holds because the base has just been given an AsyncValueWidget as its body;
// change both together.
DocAuditScreen::DocAuditScreen(ProviderScope& scope, QString fileId, QString folderId, QWidget* parent)
    : PageScaffold(L10n::t(u"Activity"_s), new AsyncValueWidget, {refreshButton()}, parent)
    , _scope(scope)
    , _key{std::move(fileId), std::move(folderId)}
    , _body(static_cast<AsyncValueWidget*>(body()))
{
    ReloadKey::install(this, [this] { refresh(); });
    setObjectName(u"docAuditScreen"_s);
    // From here on this local hides the method refresh(), so the connect below names the method
    // with its class. The lambda above comes before the local and still calls the method.
    auto* refresh = findChild<KitIconButton*>(u"refreshActivity"_s);
    refresh->setIcon(AppIcon::icon(AppIcon::refresh, [] { return KitPalette::current().title; }));
    refresh->setToolTip(L10n::t(u"Refresh"_s));
    connect(refresh, &QAbstractButton::clicked, this, &DocAuditScreen::refresh);
    // Retry invalidates without markRefresh(), unlike refresh().
    _body->setOnRetry([this] { _scope.invalidate(docAuditProvider(_key)); });
    // Comes last, so that _showTrail finds _body set up whenever it is called.
    scope.watch(this, docAuditProvider(_key), &DocAuditScreen::_showTrail);
}

QString DocAuditScreen::_labelFor(const QString& actionName)
{
    const auto found = actionLooks().constFind(actionName.toLower());
    // The name is returned with its own capitals, not the lowered copy: an unlisted "Archive"
    // shows as "Archive".
    if (found == actionLooks().constEnd())
        return actionName;
    return found->label();
}

AppIcon::Glyph DocAuditScreen::_iconFor(const QString& actionName)
{
    const auto found = actionLooks().constFind(actionName.toLower());
    // An unknown action gets the sparkle glyph, which "updatedescription" and "changesequence" use
    // as well.
    return found == actionLooks().constEnd() ? AppIcon::sparkle : found->icon;
}

QString DocAuditScreen::_detail(const DocAudit& entry)
{
    // Empty parts are left out before joining, so an entry with neither name nor e-mail shows its
    // time alone, with no stray bullet.
    QStringList parts;
    const QString actor = entry.performedByName.isEmpty() ? entry.performedByEmail : entry.performedByName;
    if (!actor.isEmpty())
        parts.append(actor);
    const QString when = englishDate(entry.actionDateTime, u"d MMM yyyy, h:mm AP"_s);
    if (!when.isEmpty())
        parts.append(when);
    return ComposedText::join(parts, u" • "_s);
}

void DocAuditScreen::refresh()
{
    // Marked before the invalidation, so the body already knows this is a refresh when the
    // provider's state changes.
    _body->markRefresh();
    _scope.invalidate(docAuditProvider(_key));
}

void DocAuditScreen::_showTrail(const AsyncValue<QList<DocAudit>>& trail)
{
    _body->setValue(trail, [this](const QList<DocAudit>& entries) { return _list(entries); });
}

// The widget is returned without a parent, so whoever asks for it has to take it over.
QWidget* DocAuditScreen::_list(const QList<DocAudit>& entries)
{
    if (entries.isEmpty()) {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, Space::hero, 0, 0);
        auto* empty = new EmptyState(AppIcon::schedule, L10n::t(u"No activity recorded yet."_s), holder);
        empty->setObjectName(u"activityEmpty"_s);
        column->addWidget(empty);
        column->addStretch(1);
        return holder;
    }
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The divider goes before each tile but the first: three entries give two dividers and
        // none at the end.
        if (i > 0)
            column->addWidget(divider());
        column->addWidget(_tile(entries.at(i), list));
    }
    // Takes up the spare height, so a short trail stays at the top instead of spreading over the
    // page.
    column->addStretch(1);
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"activityList"_s);
    scroll->setContent(list);
    return scroll;
}

QWidget* DocAuditScreen::_tile(const DocAudit& entry, QWidget* parent)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(u"activityTile"_s);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(Space::xl, Space::mdPlus, Space::xl, Space::mdPlus);
    line->setSpacing(Space::lg);
    line->addWidget(glyphBadge(_iconFor(entry.actionName), tile), 0, Qt::AlignVCenter);
    // Stretch 1 gives the texts the width that the badge, with stretch 0, leaves over.
    line->addWidget(rowTexts(_labelFor(entry.actionName), _detail(entry), true), 1);
    return tile;
}

} // namespace quorvel
