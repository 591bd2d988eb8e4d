#pragma once

#include "core/state/provider_subscription.h"
#include "core/widgets/tabbed_list_screen.h"
#include "features/announcements/announcement_item.h"

#include <QPointer>

namespace quorvel {

class ProviderScope;

// The organisation's announcements under three tabs (current, archived, all), filtered by group and by
// a search text; a card opens the announcement's page.
class AnnouncementsScreen : public TabbedListScreen {
    Q_OBJECT
public:
    explicit AnnouncementsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QString status() const { return tab(); }
    QString group() const { return filter(); }
    const QStringList& groups() const { return filterOptions(); }
    const QList<AnnouncementItem>& shown() const { return _shown; }

    // Null while no group exists.
    AppFilterChip* groupChip() const { return filterChip(); }

    void selectStatus(const QString& status) { selectTab(status); }
    void setGroup(const QString& group) { setFilter(group); }
    void open(const AnnouncementItem& item);

protected:
    void reload() override;
    // Each status is a list of its own.
    void tabChosen(bool changed) override;
    QStringList optionsOfItems() const override;
    qsizetype applyFilters() override;
    void addCards(QVBoxLayout* list) override;
    void addEmptyState(QVBoxLayout* list) override;

private:
    void _watchStatus();
    void _show(const AsyncValue<AnnouncementsResponse>& value);
    QWidget* _card(const AnnouncementItem& item);

    ProviderScope& _scope;
    QList<AnnouncementItem> _items;
    QList<AnnouncementItem> _shown;
    QPointer<ProviderSubscription> _subscription;
};

} // namespace quorvel
