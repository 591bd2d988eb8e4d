/*
 * Builds a list of company rows and writes the pick into two providers. The constructor reads the
 * companies and the selection and lets _row build each entry, with nullopt standing for all
 * companies. A click on a row ends in choose, which updates the selection, signals and then closes
 * through reject. The rows do not follow later changes of either provider while the sheet is open.
 */
#include "features/organisation/ui/company_switcher.h"

#include "core/l10n/l10n.h"
#include "core/state/providers.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_modal_sheet.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "features/organisation/organisation_providers.h"
#include "session/selected_company.h"
#include "session/selected_workspace.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

CompanySwitcherSheet* CompanySwitcherSheet::open(ProviderScope& scope, QWidget* context)
{
    auto* sheet = new CompanySwitcherSheet(scope);
    KitModalSheet::open(context, sheet, KitSheetHeight::fitting(kMaxHeightShare));
    return sheet;
}

CompanySwitcherSheet::CompanySwitcherSheet(ProviderScope& scope) : _scope(scope)
{
    setObjectName(u"companySwitcher"_s);

    // Read once, as the sheet opens.
    const QList<CompanyBranding> companies = scope.read(myCompaniesProvider);
    const std::optional<QString> selected = scope.read(selectedCompanyProvider);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* scroll = new KitScrollArea(this);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(Space::md, 0, Space::md, 0);
    rows->setSpacing(Space::xxs);
    auto* heading = new KitText(
        L10n::t(u"Switch company"_s), TextStyle::titleSmallBold, [] { return KitPalette::current().title; },
        list);
    heading->setContentsMargins(Space::lg, 0, Space::lg, Space::md);
    rows->addWidget(heading);
    // The row for all companies is the current one exactly when nothing is selected. If the
    // selected id belongs to none of the companies read, no row is marked.
    rows->addWidget(_row(std::nullopt, !selected));
    auto* divider = new QWidget(list);
    divider->setFixedHeight(Size::divider);
    divider->setAttribute(Qt::WA_StyledBackground);
    // The style sheet takes the colour once, as text, unlike the texts and icons, which get a
    // function that looks the palette up.
    divider->setStyleSheet(u"background: %1;"_s.arg(KitPalette::current().outline.name()));
    rows->addWidget(divider);
    for (const CompanyBranding& company : companies)
        rows->addWidget(_row(company, selected && *selected == company.companyId));
    rows->addSpacing(Space::md);
    scroll->setContent(list);
    column->addWidget(scroll, 1);
}

QWidget* CompanySwitcherSheet::_row(const std::optional<CompanyBranding>& company, bool current)
{
    auto* row = new TapCard(TapCard::Look::row);
    // A company with the id 42 gives companyRow_42.
    row->setObjectName(company ? u"companyRow_"_s + company->companyId : u"companyRowAll"_s);
    row->setCheckable(true);
    row->setChecked(current);
    const QString title = company ? company->name() : L10n::t(u"All companies"_s);
    QString subtitle = company ? company->shortName : L10n::t(u"Everything you can access"_s);
    // A second line that repeats the first is dropped: with name() and shortName both "North" the
    // row has one line, with "North Ltd" and "North" it has two.
    if (company && subtitle == title)
        subtitle.clear();
    row->setText(title);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(Space::lg, Space::mdPlus, Space::lg, Space::mdPlus);
    line->setSpacing(Space::lgPlus);
    // The two lambdas have different types, so each is wrapped in std::function to give the
    // conditional one common type.
    const auto iconColor = current ? std::function<QColor()>([] { return KitPalette::current().primary; })
                                   : std::function<QColor()>([] { return KitPalette::current().muted; });
    line->addWidget(
        new AppIconView(company ? AppIcon::business : AppIcon::apps, IconSize::large, iconColor, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::hairline);
    auto* name = new KitText(
        title, {.pixelSize = FontSize::bodyLarge, .weight = current ? QFont::Bold : QFont::Medium},
        [] { return KitPalette::current().title; }, row);
    name->setObjectName(u"companyRowTitle"_s);
    texts->addWidget(name);
    if (!subtitle.isEmpty()) {
        auto* sub = new KitText(
            subtitle, TextStyle::captionLarge, [] { return KitPalette::current().muted; }, row);
        sub->setObjectName(u"companyRowSubtitle"_s);
        sub->setMaxLines(1);
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    if (current) {
        auto* check = new AppIconView(
            AppIcon::check, IconSize::toolbar, [] { return KitPalette::current().primary; }, row);
        check->setObjectName(u"companyRowCheck"_s);
        line->addWidget(check);
    }
    // The handler outlives this call, so it captures its own copy of the id and not the company
    // reference.
    const std::optional<QString> id = company ? std::optional(company->companyId) : std::nullopt;
    connect(row, &QAbstractButton::clicked, this, [this, id] { choose(id); });
    return row;
}

void CompanySwitcherSheet::choose(const std::optional<QString>& companyId)
{
    // Both providers are set before chosen is emitted, so a listener already reads the new company
    // and the reset workspace. Closing comes last.
    _scope.read(selectedCompanyProvider.notifier).set(companyId);
    _scope.read(selectedWorkspaceProvider.notifier).set(QString());
    emit chosen();
    reject();
}

void CompanySwitcherSheet::reject()
{
    // Without a KitModalSheet around the widget the lookup gives null and nothing happens.
    if (KitModalSheet* sheet = KitModalSheet::of(this))
        sheet->dismiss();
}

} // namespace quorvel
