#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>

class QWidget;

namespace quorvel {

class DocCenterRepository;
class DocProgressDialog;
class DocTransfer;

// Streams a library file into the opened-documents folder as `saveName` (cleaned into that folder) and
// opens it under saveAndOpen's refusal rule. The file's own address is used when `url` is not empty,
// else its id. While bytes move, the progress dialog over `context` shows "Downloading {0}..." with
// `name`, the percent and "Cancel". Failures reach the caller: RefusedFileOpenError for a name that must
// not be opened (the file stays saved), a cancelled transfer (isCancelledTransfer), or the download's.
QCoro::Task<> downloadAndOpen(std::shared_ptr<DocCenterRepository> repository, QString url, QString fileId,
                              QString name, QString saveName, QWidget* context);

// Whether a failure is a transfer the person cancelled.
bool isCancelledTransfer(std::exception_ptr error);

// A transfer the dialog follows and can stop: its percent, and its "Cancel" ending the request. The
// dialog may go first; the transfer then goes on unwatched.
DocTransfer transferShownIn(DocProgressDialog* dialog, QString saveTo = {});

} // namespace quorvel
