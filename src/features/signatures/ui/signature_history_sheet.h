#pragma once

#include "domain/my_signature_task.h"
#include "domain/sign_history_entry.h"

#include <QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class KitModalSheet;
class ProviderScope;

// The signing history of one signature box, on a sheet that rises from the bottom: a header with the
// document's name, then one timeline step per history entry in the server's order.
class SignatureHistorySheet : public QWidget {
    Q_OBJECT
public:
    // The sheet's share of the window: it opens at 60 % and is dragged between 35 % and 90 %.
    static constexpr double kStartShare = 0.6;
    static constexpr double kMinShare = 0.35;
    static constexpr double kMaxShare = 0.9;

    static KitModalSheet* open(QWidget* context, ProviderScope& scope, const MySignatureTask& task);

    bool isLoading() const { return _loading; }
    // The centred text (error or no history), or empty while the timeline or spinner shows.
    QString message() const { return _message; }
    // The timeline steps shown, in order.
    QList<QWidget*> tiles() const;

    // One timeline step; `last` leaves out the line to the next step.
    static QWidget* timelineTile(const SignHistoryEntry& entry, bool last);
    // The signature image fitted in a white box 44 high, or null when the text is not a valid image.
    static QWidget* signatureThumbnail(const QString& base64);

private:
    SignatureHistorySheet(ProviderScope& scope, const MySignatureTask& task);
    QCoro::Task<> _load(QString meetingId, QString placeholderId);
    void _showMessage(const QString& text);

    ProviderScope& _scope;
    QVBoxLayout* _list;
    bool _loading = true;
    QString _message;
};

} // namespace quorvel
