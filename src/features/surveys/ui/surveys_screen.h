#pragma once

#include "core/state/async_value.h"
#include "features/surveys/survey_item.h"

#include <QWidget>

namespace quorvel {

class AppFilterChip;
class AppSearchField;
class AppSegmentedTabs;
class AsyncValueWidget;
class ListScreenFrame;
class ProviderScope;

// The member's surveys: tabs by completion, a workspace filter and a search by title, one card per
// survey. An organiser's card opens the results, any other the answering page.
class SurveysScreen : public QWidget {
    Q_OBJECT
public:
    explicit SurveysScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QString tab() const { return _tab; }
    QString workspace() const { return _workspace; }
    const QStringList& workspaceOptions() const { return _options; }
    // The surveys the cards show, in order.
    const QList<SurveyItem>& shown() const { return _shown; }

    AppSegmentedTabs* tabs() const { return _tabs; }
    AppSearchField* searchField() const { return _search; }
    // Null while no workspace option exists.
    AppFilterChip* workspaceChip() const;
    AsyncValueWidget* body() const;

    void selectTab(const QString& tab);
    void setSearchText(const QString& text);
    void setWorkspace(const QString& workspace);
    // Loads the list again, keeping the current one on screen meanwhile.
    void refresh();
    // Opens the page of one survey, as tapping its card does.
    void open(const SurveyItem& item);

private:
    void _show(const AsyncValue<SurveysResponse>& value);
    void _rebuild();
    void _rebuildChip();
    void _fillList();
    QWidget* _card(const SurveyItem& item);

    ProviderScope& _scope;
    QString _tab = QStringLiteral("active");
    QString _query;
    QString _workspace;
    QList<SurveyItem> _items;
    bool _loaded = false;
    QStringList _options;
    QList<SurveyItem> _shown;

    AppSegmentedTabs* _tabs;
    AppSearchField* _search;
    ListScreenFrame* _frame;
};

} // namespace quorvel
