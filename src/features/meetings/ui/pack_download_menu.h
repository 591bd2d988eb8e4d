#pragma once

#include <QToolButton>

namespace quorvel {

class ProviderScope;

// The menu of a meeting card that opens a copy of the pack in one of its three variants.
class PackDownloadMenu : public QToolButton {
    Q_OBJECT
public:
    PackDownloadMenu(ProviderScope& scope, QString meetingId, QString meetingTitle,
                     QWidget* parent = nullptr);

    // The menu's entries, one per variant in order; each carries its variant as int data.
    QList<QAction*> entries() const;

private:
    void _chosen(QAction* action);

    ProviderScope& _scope;
    QString _meetingId;
    QString _meetingTitle;
};

} // namespace quorvel
