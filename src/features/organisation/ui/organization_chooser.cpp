/*
 * Shows the saved organisations as rows that are thrown away and built again whenever their data
 * changes. Two watches copy the saved list and the server address into members, and _rebuild
 * derives the rows, the tick and the empty note from both. A press on a row or on the add row
 * becomes a signal and then closes the sheet. Removal goes to the notifier instead, and its effect
 * comes back through the first watch.
 */
#include "features/organisation/ui/organization_chooser.h"

#include "core/config/api_base_url_provider.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"
#include "features/organisation/organisation_providers.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// One row of the sheet: a leading glyph, a title with an optional subtitle, and optional trailing
// controls. The whole row is the button; trailing controls take their own presses.
class SheetRow : public QAbstractButton {
public:
    SheetRow(AppIcon::Glyph glyph, std::function<QColor()> glyphColor, const QString& title,
             const QString& subtitle, QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        _row = new QHBoxLayout(this);
        _row->setContentsMargins(Space::xxl, Space::mdPlus, Space::xxl - Space::sm, Space::mdPlus);
        _row->setSpacing(Space::lgPlus);
        auto* icon = new AppIconView(glyph, IconSize::large, std::move(glyphColor), this);
        // The icon and the texts below let the mouse through, so the row itself gets the press
        // wherever it lands outside a trailing control.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        _row->addWidget(icon, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        auto* heading = new KitText(
            title, TextStyle::bodyLargeMedium, [] { return KitPalette::current().title; }, this);
        heading->setObjectName(u"sheetRowTitle"_s);
        heading->setMaxLines(1);
        heading->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(heading);
        if (!subtitle.isEmpty()) {
            auto* detail = new KitText(
                subtitle, TextStyle::label, [] { return KitPalette::current().muted; }, this);
            detail->setObjectName(u"sheetRowSubtitle"_s);
            detail->setMaxLines(1);
            detail->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(detail);
        }
        // The stretch goes to the texts, which pushes controls added later to the far edge.
        _row->addLayout(texts, 1);
    }

    void addTrailing(QWidget* control) { _row->addWidget(control, 0, Qt::AlignVCenter); }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An idle row paints nothing and what lies behind it shows; hover or focus gives a 0.06
        // tint, and a press gives 0.12 whether or not those hold too.
        if (!isDown() && !underMouse() && !hasFocus())
            return;
        QPainter p(this);
        p.fillRect(rect(), KitPalette::tint(KitPalette::current().primary, isDown() ? 0.12 : 0.06));
    }

private:
    QHBoxLayout* _row;
};

} // namespace

OrganizationChooser::OrganizationChooser(ProviderScope& scope, QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
{
    setObjectName(u"organizationChooser"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new KitText(
        L10n::t(u"Organizations"_s), TextStyle::titleBold, [] { return KitPalette::current().title; }, this);
    heading->setObjectName(u"organizationChooserHeading"_s);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(Space::xxl, 0, Space::xxl, 0);
    texts->setSpacing(Space::sm);
    texts->addWidget(heading);
    column->addLayout(texts);
    _emptyNote = new KitText(
        L10n::t(u"No organizations yet. Add one to connect."_s), TextStyle::body,
        [] { return KitPalette::current().muted; }, this);
    _emptyNote->setObjectName(u"organizationChooserEmpty"_s);
    texts->addWidget(_emptyNote);
    column->addSpacing(Space::md);
    // The saved rows get a layout of their own, so _rebuild can append to it and they still stay
    // above the divider and the add row.
    _list = new QVBoxLayout;
    _list->setSpacing(0);
    column->addLayout(_list);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(Size::divider);
    divider->setStyleSheet(u"background: transparent;"_s);
    column->addSpacing(Space::xs);
    column->addWidget(divider);
    column->addSpacing(Space::xs);
    auto* add = new SheetRow(
        AppIcon::add, [] { return KitPalette::current().primary; }, L10n::t(u"Add organization"_s), {}, this);
    add->setObjectName(u"organizationChooserAdd"_s);
    connect(add, &QAbstractButton::clicked, this, &OrganizationChooser::_requestAdd);
    column->addWidget(add);
    _add = add;

    // The watches come last because their callbacks run _rebuild, which uses _emptyNote and _list.
    // _saved and _apiBaseUrl start empty, so a rebuild after just one of them has arrived still
    // works.
    scope.watch(this, organizationsProvider, [this](const QList<Organization>& saved) {
        _saved = saved;
        _rebuild();
    });
    scope.watch(this, apiBaseUrlProvider, [this](const QString& address) {
        _apiBaseUrl = address;
        _rebuild();
    });
}

OrganizationChooser* OrganizationChooser::open(ProviderScope& scope, QWidget* context)
{
    auto* chooser = new OrganizationChooser(scope);
    KitModalSheet::open(context, chooser);
    return chooser;
}

bool OrganizationChooser::isEmptyNoteShown() const
{
    // isHidden reports the note's own flag; isVisible would also be false while the sheet itself
    // is not on screen.
    return !_emptyNote->isHidden();
}

void OrganizationChooser::_rebuild()
{
    // A row may be the sender of the press that changed the list: it goes once the press is done.
    for (QWidget* row : std::as_const(_rows)) {
        // Hidden at once, because deletion waits for the event loop and the old row would
        // otherwise keep its place beside the new ones.
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    _emptyNote->setHidden(!_saved.isEmpty());
    // Rows are matched with this pointer into _saved by address, so at most one gets the tick, and
    // none does when it is null. The as_const below matters: a plain loop could detach the shared
    // list, and the copied elements would have other addresses.
    const Organization* current = currentOrganization(_saved, _apiBaseUrl);
    for (const Organization& organization : std::as_const(_saved)) {
        const bool isCurrent = current == &organization;
        auto* row = new SheetRow(
            isCurrent ? AppIcon::checkCircle : AppIcon::business,
            [isCurrent] { return isCurrent ? KitPalette::current().primary : KitPalette::current().muted; },
            organization.displayName(), organization.host(), this);
        row->setObjectName(isCurrent ? u"organizationRowCurrent"_s : u"organizationRow"_s);
        auto* remove = new QToolButton(row);
        remove->setObjectName(u"organizationRemove"_s);
        remove->setAutoRaise(true);
        remove->setIcon(AppIcon::icon(AppIcon::deleteOutline, [] { return KitPalette::current().muted; }));
        remove->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
        remove->setToolTip(L10n::t(u"Remove"_s));
        remove->setAccessibleName(L10n::t(u"Remove"_s));
        row->addTrailing(remove);
        // Both handlers keep their own copy, since _saved may be replaced while the row still
        // exists.
        connect(remove, &QToolButton::clicked, this, [this, organization] { _remove(organization); });
        connect(row, &QAbstractButton::clicked, this, [this, organization] { _choose(organization); });
        _list->addWidget(row);
        _rows.append(row);
    }
}

void OrganizationChooser::_closeSheet()
{
    // The constructor is public, so the chooser may stand outside a sheet; then there is nothing
    // to close.
    if (KitModalSheet* sheet = KitModalSheet::of(this))
        sheet->dismiss();
}

void OrganizationChooser::_choose(const Organization& organization)
{
    // The argument refers to the copy held by the row's click handler, which dies with the row. A
    // listener may change the list and so retire that row; the local copy lasts through the signal
    // regardless.
    const Organization chosen = organization;
    emit organizationChosen(chosen);
    _closeSheet();
}

void OrganizationChooser::_remove(const Organization& organization)
{
    // Starts the removal without waiting for it. The row stays until the changed list arrives
    // through the watch.
    spawn(_scope.read(organizationsProvider.notifier).remove(organization));
}

void OrganizationChooser::_requestAdd()
{
    // Listeners hear of the request while the sheet is still open; it closes once they return.
    emit addRequested();
    _closeSheet();
}

} // namespace quorvel
