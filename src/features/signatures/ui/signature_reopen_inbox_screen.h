#pragma once

#include "domain/signature_reopen_request.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QAbstractButton;

namespace quorvel {

class ProviderScope;
class SignatureListBody;

// "Re-open requests": the organiser's inbox of signers asking to sign again. Each card says who asks,
// for which document and why; the organiser re-opens the signature or declines the request, with an
// optional note, or opens the meeting's pack to look at it first.
class SignatureReopenInboxScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignatureReopenInboxScreen(ProviderScope& scope, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    bool loadFailed() const { return _loadFailed; }
    const QList<SignatureReopenRequest>& requests() const { return _requests; }
    QString emptyText() const;
    // The card of a listed request, or null.
    QWidget* card(const QString& placeholderId) const;

    // Pull-down refresh (the Refresh button, F5); completes when the load ends.
    QCoro::Task<> reload();
    void openPack(const SignatureReopenRequest& request);
    QCoro::Task<> openDecideDialog(SignatureReopenRequest request, bool approve);
    QCoro::Task<> decide(SignatureReopenRequest request, bool approve, QString note);

    // "Requested by {0}": the name, else the e-mail, else "a signer".
    static QString requesterLine(const SignatureReopenRequest& request);

private:
    QCoro::Task<> _load();
    void _render();
    void _setBusy(bool busy);
    QWidget* _card(const SignatureReopenRequest& request);

    ProviderScope& _scope;
    bool _loading = true;
    bool _busy = false;
    bool _loadFailed = false;
    QList<SignatureReopenRequest> _requests;
    SignatureListBody* _body;
};

} // namespace quorvel
