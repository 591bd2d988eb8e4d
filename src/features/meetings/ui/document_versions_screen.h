#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/meetings/attachment_version.h"
#include "features/meetings/pack_attachment_version.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class KitScrollArea;
class MeetingsRepository;
class ProviderScope;

// One attachment's version history as the page asked for it: pending until the answer arrives, then the
// versions (empty also when the request failed). Kept for the life of the page.
class VersionHistoryRequest : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return _done; }
    const QList<AttachmentVersion>& versions() const { return _versions; }

    void finish(QList<AttachmentVersion> versions);

Q_SIGNALS:
    void finished();

private:
    bool _done = false;
    QList<AttachmentVersion> _versions;
};

// The attachments of a meeting that the server keeps versions of, each with its history, and the file
// of any version opened with the desktop's application. The list is asked for once; an attachment's
// history is asked for once, when its row first comes into view.
class DocumentVersionsScreen : public PageScaffold {
    Q_OBJECT
public:
    // How far beyond the visible part of the list rows are built.
    static constexpr int kBuildAhead = 250;

    DocumentVersionsScreen(ProviderScope& scope, QString meetingId, QWidget* parent = nullptr);

    const QString& meetingId() const { return _meetingId; }
    // The media ids whose history has been asked for, in the order asked.
    const QList<QString>& requestedHistories() const { return _requestOrder; }
    const std::optional<QString>& openingId() const { return _openingId; }
    KitScrollArea* list() const { return _scroll; }

    // "d MMM y, HH:mm" in local time with English month names; empty for no time.
    static QString _when(const QDateTime& uploadedOn);

    QCoro::Task<> _openVersion(AttachmentVersion version);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> _loadAttachments();
    void _showAttachments(const QList<PackAttachmentVersion>& attachments);
    VersionHistoryRequest* _historyFor(const QString& mediaId);
    QCoro::Task<> _fetchHistory(QString mediaId, QPointer<VersionHistoryRequest> request);
    // Builds the rows that have come into view (or near it).
    void _buildVisible();
    QWidget* _attachmentTile(const PackAttachmentVersion& attachment, QWidget* parent);
    void _showHistory(QWidget* holder, VersionHistoryRequest* request);
    QWidget* _versionTile(const AttachmentVersion& version, QWidget* parent);
    void _setOpening(const std::optional<QString>& versionId);

    ProviderScope& _scope;
    QString _meetingId;
    std::shared_ptr<MeetingsRepository> _repository;
    QHash<QString, VersionHistoryRequest*> _history;
    QList<QString> _requestOrder;
    std::optional<QString> _openingId;

    QStackedWidget* _stack;
    KitScrollArea* _scroll;
    // Rows not yet built, with their attachment.
    QList<QPair<QPointer<QWidget>, PackAttachmentVersion>> _unbuilt;
};

} // namespace quorvel
