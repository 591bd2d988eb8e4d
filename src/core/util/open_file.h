#pragma once

#include "core/errors/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <stdexcept>

namespace quorvel {

// Refused to hand a saved file to the desktop: its name or type would make opening it run a program.
// Its sentence is for the person who asked to open the file, so screens show it as it is.
class RefusedFileOpenError : public AppException {
public:
    RefusedFileOpenError(const QString& message, QString filePath);
    QString message() const { return QString::fromStdString(what()); }
    // Where the file was saved; empty when nothing was written.
    const QString& filePath() const { return _filePath; }

private:
    QString _filePath;
};

// The folder of files the user asked to open: "opened_docs" in the user's private temporary folder
// (AppFolders::openedDocuments), owner-only like the files in it.
QString openedDocumentsFolder();

// `name` with every \ / : * ? " < > | replaced by "_"; nothing else changes.
QString cleanFileName(const QString& name);

// Whether the desktop would run `name` instead of showing it: programs, scripts, installers, launchers
// and shortcuts by their extension (letter case and trailing dots or spaces ignored), and the names
// that are no file at all ("", ".", "..").
bool isLaunchableFileName(const QString& name);

// Saves `bytes` as the cleaned `fileName` in the opened-documents folder (replacing a file of that name)
// and hands it to the desktop's default application. Failures reach the caller; so does
// RefusedFileOpenError for a name isLaunchableFileName accepts, whose file is saved (unless the name
// is no file at all) but never opened. Whether the opened application succeeds is not looked at.
QCoro::Task<> saveAndOpen(QString fileName, QByteArray bytes);

// The two halves of saveAndOpen, for files written some other way (streamed as they download):
// where `fileName` goes (the folder is made when missing; RefusedFileOpenError for a name that is no
// file at all), and handing such a saved file to the desktop under the same refusal rule.
QString openedDocumentPath(const QString& fileName);
QCoro::Task<> openSavedDocument(QString path);

// Deletes the opened-documents folder with everything in it. Never fails.
QCoro::Task<> clearDownloads();

} // namespace quorvel
