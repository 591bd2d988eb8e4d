#pragma once

#include <QString>

#include <stdexcept>

namespace quorvel {

// Why the PDF engine could not do what it was asked.
enum class PdfFailureKind {
    NotPdf,           // the bytes are not a PDF at all (an HTML error page, a few bytes)
    Damaged,          // a PDF the engine cannot read, or one that brings the engine's worker down
    PasswordRequired, // a PDF that needs a user password to open
    TimedOut,         // the worker did not answer within the call's bound
    WorkerGone,       // the worker ended or could not be started
};

// The failure kind's name, as diagnostics lines show it ("TimedOut", "Damaged", ...).
QString pdfFailureKindName(PdfFailureKind kind);

class PdfEngineException : public std::runtime_error {
public:
    PdfEngineException(PdfFailureKind kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , _kind(kind)
    {
    }

    PdfFailureKind kind() const { return _kind; }
    QString typeName() const { return pdfFailureKindName(_kind); }

private:
    PdfFailureKind _kind;
};

} // namespace quorvel
