#pragma once

#include "core/offline/offline_meeting_download.h"
#include "core/state/async_value.h"

#include <QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class ProviderScope;

// The meetings whose pack was downloaded for offline reading, with their size: open one without a
// connection, or remove it.
class OfflineMeetingsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1320;

    explicit OfflineMeetingsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    QWidget* body() const { return _body; }

    // Removes the download (no question asked) and reloads the list.
    QCoro::Task<> remove(OfflineMeetingDownload download);
    // Opens the pack of the download.
    void open(const OfflineMeetingDownload& download);

private:
    void _show(const AsyncValue<QList<OfflineMeetingDownload>>& downloads);
    QWidget* _list(const QList<OfflineMeetingDownload>& downloads);
    QWidget* _tile(const OfflineMeetingDownload& download);

    ProviderScope& _scope;
    QVBoxLayout* _holder;
    QWidget* _body = nullptr;
};

} // namespace quorvel
