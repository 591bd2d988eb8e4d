#pragma once

#include "features/messaging/chat_records.h"

#include <QCoroTask>
#include <QDialog>
#include <QSet>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AppSearchField;
class Clock;
class ClockTimer;
class MessagingRepository;
class ProgressSpinner;
class ProviderScope;

// Chooses colleagues to ring into a call: a search over the contacts (300 ms after the last change),
// one row per contact (a check box, the contact's picture or initials, the name and the e-mail address),
// and "Add" once someone is ticked. Ticks are kept by e-mail address across searches.
class AddPeopleDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 520;
    static constexpr int kMaxHeight = 560;
    static constexpr int kTake = 40;
    static constexpr std::chrono::milliseconds kDebounce{300};

    static constexpr double kAvatarRadius = 18;

    AddPeopleDialog(ProviderScope& scope, std::shared_ptr<MessagingRepository> messages, Clock& clock,
                    QWidget* parent = nullptr);
    ~AddPeopleDialog() override;

    // The chosen addresses; none when the dialog is cancelled or closed.
    static QCoro::Task<QStringList> ask(QWidget* context, ProviderScope& scope,
                                        std::shared_ptr<MessagingRepository> messages, Clock& clock);

    QStringList chosen() const;
    bool isLoading() const { return _loading; }
    QList<ChatContact> shown() const { return _results; }
    AppSearchField* search() const { return _search; }
    QPushButton* addButton() const { return _add; }
    void tick(const QString& email, bool on);

private:
    QCoro::Task<> _runSearch(QString text);
    void _showResults();
    QWidget* _row(const ChatContact& contact);

    ProviderScope& _scope;
    std::shared_ptr<MessagingRepository> _messages;
    QSet<QString> _picked;
    QStringList _pickedOrder;
    QList<ChatContact> _results;
    bool _loading = true;
    ClockTimer* _debounce;
    QString _pending;
    int _generation = 0;
    AppSearchField* _search;
    ProgressSpinner* _spinner;
    QWidget* _list;
    QVBoxLayout* _rows;
    QPushButton* _add;
};

} // namespace quorvel
