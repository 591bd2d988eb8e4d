#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace quorvel {

class PdfDocument;

// How long opening waits at each step. The defaults are the named constants; tests shorten them.
struct PdfOpenWaits {
    static constexpr std::chrono::milliseconds kInit{20'000};
    static constexpr std::chrono::milliseconds kOpen{20'000};
    static constexpr std::chrono::milliseconds kRetryOpen{12'000};
    static constexpr std::chrono::milliseconds kReset{6'000};
    static constexpr std::chrono::milliseconds kProbe{5'000};

    std::chrono::milliseconds init = kInit;
    std::chrono::milliseconds open = kOpen;
    std::chrono::milliseconds retryOpen = kRetryOpen;
    std::chrono::milliseconds reset = kReset;
    std::chrono::milliseconds probe = kProbe;

    // The waits in force (process-wide).
    static PdfOpenWaits& current();
};

// The head of a document for diagnostics lines: its first five bytes as characters, or "<3b>" when it
// has fewer.
QString pdfHead(const QByteArray& bytes);

// The one way to open PDF bytes: bounded waits, a reset of a stuck engine and one retry; a document
// that opens after its wait gave up is disposed on arrival. Gives the document to the caller, who owns
// it, or null; never throws.
QCoro::Task<std::shared_ptr<PdfDocument>> openPdfResilient(QByteArray bytes, QString head,
                                                           QString sourceName = {});

// Ends the engine's worker so that the next initialisation starts a fresh one (waits at most the reset
// wait; never throws).
QCoro::Task<> resetPdfWorker();

// Makes sure the engine answers, resetting it once when it does not. Never throws.
QCoro::Task<> ensureHealthyPdfWorker();

// The engine keeps no page cache on disk: decrypted pack pages must never land in the shared temporary
// folder, so there is no cache folder to point anywhere. Kept as the step every opening starts with.
QCoro::Task<> _ensureCacheDir();

} // namespace quorvel
