#pragma once

#include "core/state/async_value.h"
#include "core/widgets/app_glyph.h"
#include "features/offline/offline_providers.h"

#include <QCoroTask>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AppIconView;
class Clock;
class KitText;
class ProviderScope;
struct OfflineGlobalStatus;

// The offline activity centre's sheet: the state, the votes and recent changes waiting or refused,
// "Retry all" and "Clear".
class OfflineActivitySheet : public QWidget {
    Q_OBJECT
public:
    // Share of the window's height the sheet starts at, and how far its handle drags it.
    static constexpr double kStartShare = 0.6;
    static constexpr double kMinShare = 0.4;
    static constexpr double kMaxShare = 0.92;

    // The system clock when `clock` is null.
    explicit OfflineActivitySheet(ProviderScope& scope, Clock* clock = nullptr, QWidget* parent = nullptr);

    QPushButton* retryAllButton() const { return _retryAll; }
    QPushButton* clearButton() const { return _clear; }
    QWidget* list() const { return _list; }

    // "Retry all": one sync pass, then the list again.
    QCoro::Task<> retryAll();
    // "Clear": after the question, the offline data goes and the list again.
    QCoro::Task<> confirmClear();

private:
    void _showStatus(const OfflineGlobalStatus& status);
    void _showActivity(const AsyncValue<OfflineActivity>& activity);
    QWidget* _buildList(const OfflineActivity& activity);
    QWidget* _tile(AppGlyph icon, const QString& title, const QString& subtitle, const QString& pill,
                   const QColor& pillColor);

    ProviderScope& _scope;
    Clock& _clock;
    AppIconView* _stateIcon;
    KitText* _headerLine;
    QVBoxLayout* _listHolder;
    QWidget* _list = nullptr;
    QPushButton* _retryAll;
    QPushButton* _clear;
};

// Opens the activity centre as a bottom sheet over the window of `context`; completes when it closes.
QCoro::Task<> showOfflineActivityCenter(QWidget* context, ProviderScope& scope, Clock* clock = nullptr);

} // namespace quorvel
