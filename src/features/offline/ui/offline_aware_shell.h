#pragma once

#include "features/offline/ui/offline_bar.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class Clock;
class ProviderScope;
struct OfflineGlobalStatus;

// Wraps the application's routed content: the offline bar above it while the client is offline, and a
// short "Back online" message when the connection returns.
class OfflineAwareShell : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kBackOnlineFor{2};

    // The system clock when `clock` is null.
    OfflineAwareShell(ProviderScope& scope, QWidget* child, Clock* clock = nullptr,
                      QWidget* parent = nullptr);

    // The bar while it shows, else null.
    OfflineBar* bar() const { return _bar.data(); }
    QWidget* child() const { return _child; }

private:
    void _show(const OfflineGlobalStatus& status);

    ProviderScope& _scope;
    Clock* _clock;
    QWidget* _child;
    QVBoxLayout* _column;
    QPointer<OfflineBar> _bar;
    bool _online = true;
};

} // namespace quorvel
