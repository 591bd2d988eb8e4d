/*
 * Downloads a document under a progress dialog and then opens it. transferShownIn ties dialog and
 * request together: progress goes to the dialog, and its cancel signal goes to the token.
 * downloadAndOpen holds a failure until the dialog is closed and then throws it on, and its caller
 * can test it with isCancelledTransfer.
 */
#include "features/documents/ui/doc_download.h"

#include "core/l10n/l10n.h"
#include "core/network/http/http_client_exception.h"
#include "core/util/open_file.h"
#include "features/documents/doc_center_repository.h"
#include "features/documents/ui/doc_progress_dialog.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvel {

DocTransfer transferShownIn(DocProgressDialog* dialog, QString saveTo)
{
    auto token = std::make_shared<CancelToken>();
    const QPointer<DocProgressDialog> shown(dialog);
    // The token is the receiver, so Qt drops this connection once the last owner of the token lets
    // go.
    QObject::connect(dialog, &DocProgressDialog::cancelRequested, token.get(), &CancelToken::cancel);
    dialog->setCancellable(true);
    TransferProgress progress = [shown](qint64 done, qint64 total) {
        if (shown)
            shown->setProgress(done, total);
    };
    return DocTransfer(std::move(progress), std::move(token), std::move(saveTo));
}

bool isCancelledTransfer(std::exception_ptr error)
{
    // Rethrowing is how the type behind an exception_ptr is found; the pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        return e.kind() == HttpErrorKind::cancel;
    } catch (...) {
    }
    return false;
}

QCoro::Task<> downloadAndOpen(std::shared_ptr<DocCenterRepository> repository, QString url, QString fileId,
                              QString name, QString saveName, QWidget* context)
{
    const QString path = openedDocumentPath(saveName);
    const QString phase = L10n::f(u"Downloading {0}..."_s, {name});
    QPointer<DocProgressDialog> dialog = new DocProgressDialog(phase, context);
    const DocTransfer transfer = transferShownIn(dialog, path);
    dialog->open();
    std::exception_ptr failure;
    try {
        if (url.isEmpty())
            co_await repository->downloadFileById(fileId, transfer);
        else
            co_await repository->download(url, transfer);
    } catch (...) {
        // Kept rather than handled here, so that success and failure both pass through the closing
        // of the dialog below.
        failure = std::current_exception();
    }
    // Closed once, whether or not the page that asked is still shown.
    if (dialog) {
        dialog->done(QDialog::Accepted);
        dialog->deleteLater();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_await openSavedDocument(path);
}

} // namespace quorvel
