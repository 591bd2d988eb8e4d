/*
 * Gives each failure kind its fixed name; WorkerGone shares the final return, so a value outside
 * the enumeration also yields that name.
 */
#include "core/pdf/pdf_failure.h"

using namespace Qt::StringLiterals;

namespace quorvel {

QString pdfFailureKindName(PdfFailureKind kind)
{
    switch (kind) {
    case PdfFailureKind::NotPdf:
        return u"NotPdf"_s;
    case PdfFailureKind::Damaged:
        return u"Damaged"_s;
    case PdfFailureKind::PasswordRequired:
        return u"PasswordRequired"_s;
    case PdfFailureKind::TimedOut:
        return u"TimedOut"_s;
    case PdfFailureKind::WorkerGone:
        break;
    }
    return u"WorkerGone"_s;
}

} // namespace quorvel
