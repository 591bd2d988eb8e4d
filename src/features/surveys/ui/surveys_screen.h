#pragma once

#include "core/widgets/tabbed_list_screen.h"
#include "features/surveys/survey_item.h"

namespace quorvel {

class ProviderScope;

// The member's surveys: tabs by completion, a workspace filter and a search by title, one card per
// survey. An organiser's card opens the results, any other the answering page.
class SurveysScreen : public TabbedListScreen {
    Q_OBJECT
public:
    explicit SurveysScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QString workspace() const { return filter(); }
    const QStringList& workspaceOptions() const { return filterOptions(); }
    // The surveys the cards show, in order.
    const QList<SurveyItem>& shown() const { return _shown; }

    // Null while no workspace option exists.
    AppFilterChip* workspaceChip() const { return filterChip(); }

    void setWorkspace(const QString& workspace) { setFilter(workspace); }
    // Opens the page of one survey, as tapping its card does.
    void open(const SurveyItem& item);

protected:
    void reload() override;
    QStringList optionsOfItems() const override;
    qsizetype applyFilters() override;
    void addCards(QVBoxLayout* list) override;
    void addEmptyState(QVBoxLayout* list) override;

private:
    void _show(const AsyncValue<SurveysResponse>& value);
    QWidget* _card(const SurveyItem& item);

    ProviderScope& _scope;
    QList<SurveyItem> _items;
    QList<SurveyItem> _shown;
};

} // namespace quorvel
