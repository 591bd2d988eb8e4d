#pragma once

#include "features/announcements/announcement_item.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QWidget>

namespace quorvel {

class ProviderScope;
class TapCard;

// One announcement: its subject, labels and message, and its attached files, each downloaded and
// opened on a tap. Several files may download at once; one file downloads once at a time.
class AnnouncementDetailScreen : public QWidget {
    Q_OBJECT
public:
    AnnouncementDetailScreen(ProviderScope& scope, AnnouncementItem item, QWidget* parent = nullptr);

    const AnnouncementItem& item() const { return _item; }
    // The row of the attachment at `position` in the list, or null.
    TapCard* attachmentRow(qsizetype position) const { return _rows.value(position); }
    bool isDownloading(qint64 index) const { return _downloading.contains(index); }

    // Downloads and opens the attachment at `position` in the list, unless it is downloading already.
    void openAttachment(qsizetype position);

private:
    QWidget* _headerCard();
    QWidget* _messageCard(const QString& message);
    QWidget* _attachmentsCard();
    void _showRow(qsizetype position);
    QCoro::Task<> _download(qsizetype position);

    ProviderScope& _scope;
    AnnouncementItem _item;
    QSet<qint64> _downloading;
    QHash<qsizetype, TapCard*> _rows;
    QHash<qsizetype, QWidget*> _icons;
    QHash<qsizetype, QWidget*> _spinners;
};

} // namespace quorvel
