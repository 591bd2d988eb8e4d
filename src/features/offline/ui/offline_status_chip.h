#pragma once

#include "features/offline/offline_texts.h"

#include <QAbstractButton>

namespace quorvel {

class ProviderScope;

// The offline state in the home shell's top bar: nothing while online with nothing waiting, else a
// rounded label (waiting, failed or offline, with a count). A tap opens the offline activity centre.
class OfflineStatusChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit OfflineStatusChip(ProviderScope& scope, QWidget* parent = nullptr);

    const OfflineChipVisual& visual() const { return _visual; }
    // Shows the chip for a status (the chip calls it on every change of the global status).
    void showStatus(const OfflineGlobalStatus& status);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _openActivityCenter();

    ProviderScope& _scope;
    OfflineChipVisual _visual;
};

} // namespace quorvel
