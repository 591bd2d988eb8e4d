#pragma once

#include "features/qsign/qsign_records.h"
#include "features/qsign/qsign_send_docs.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class KitModalSheet;
class ProviderScope;
class QsignRepository;
class SignaturePlaceholderRepository;

// The qualified electronic signing of a meeting's documents, as a sheet from the bottom of the window:
// the documents whose signing places are still pending, each with "Send", and the meeting's latest
// envelope with one row per signer. The signing itself happens on the outside service's page, which
// opens in the browser; new states show after Refresh, never by themselves.
class QualifiedSigningSheet : public QWidget {
    Q_OBJECT
public:
    QualifiedSigningSheet(ProviderScope& scope, QString meetingId, QWidget* parent = nullptr);

    const QString& meetingId() const { return _meetingId; }
    bool loading() const { return _loading; }
    bool sending() const { return _sending; }

    // Opens the sheet over the window of `context`; nobody waits for it.
    static KitModalSheet* show(QWidget* context, ProviderScope& scope, const QString& meetingId);

    // The status pill's colour for a status as the server words it.
    static QColor statusColor(const QString& status);

private:
    QCoro::Task<> _load();
    QCoro::Task<QList<QsignSendDoc>> _loadSendableDocs();
    QCoro::Task<> _send(QString mediaId);
    QCoro::Task<> _open(QString signingUrl);
    // Results and messages are dropped once the sheet has been closed.
    bool _isOpen() const { return !_closed; }
    void _showMessage(const QString& englishText) const;
    void _render();
    QWidget* _emptyView();
    QWidget* _sendRow(const QsignSendDoc& doc, QWidget* parent);
    QWidget* _recipientRow(const QsignRecipient& recipient, QWidget* parent);

    QString _meetingId;
    std::shared_ptr<QsignRepository> _qsign;
    std::shared_ptr<SignaturePlaceholderRepository> _placeholders;
    QUrl _apiBase;

    bool _loading = true;
    bool _sending = false;
    bool _closed = false;
    std::optional<QsignStatus> _envelope;
    QList<QsignSendDoc> _documents;

    QPushButton* _refresh = nullptr;
    QVBoxLayout* _bodyHolder = nullptr;
    QWidget* _body = nullptr;
};

} // namespace quorvel
