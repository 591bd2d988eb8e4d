#pragma once

#include "domain/my_signature_task.h"
#include "domain/signature_placeholder.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::sigtasks {

// The tabs of the task list.
inline constexpr const char* kPendingTab = "pending";
inline constexpr const char* kSignedTab = "signed";
inline constexpr const char* kAllTab = "all";

// The card menu's entries.
inline constexpr const char* kReopenEntry = "reopen";
inline constexpr const char* kHistoryEntry = "history";

inline constexpr QRgb kGreen = 0xFF1F7D32;
inline constexpr QRgb kRed = 0xFFB3261E;
inline constexpr QRgb kAmber = 0xFFE08600;
inline constexpr QRgb kBlue = 0xFF0078AE;

// An English label (looked up by the screen) and its opaque colour.
struct Look {
    QString label;
    QRgb colour;
};

// The status pill of a task; any status that is not signed, declined or re-open requested reads "To sign".
Look statusLook(const QString& status);
// A history step's label and colour; an unknown action shows its own text (`known` false) in blue.
struct ActionLook {
    QString label;
    QRgb colour;
    bool known;
};
ActionLook actionLook(const QString& action);

// The tasks a tab shows for a search, in the server's order: "signed" also keeps the tasks waiting for
// a re-open; the search matches the meeting title or the document name, trimmed and in any case.
QList<MySignatureTask> visibleTasks(const QList<MySignatureTask>& tasks, const QString& tab,
                                    const QString& search);
// The pending tasks among all loaded ones, whatever the tab and search.
int pendingCount(const QList<MySignatureTask>& tasks);
// The card's meta line: "Page {0}", then the signed date or the meeting date, joined by "  ·  ".
QString metaLine(const MySignatureTask& task);
// The card menu's entries in order; none for a pending task that was never signed.
QStringList menuEntries(const MySignatureTask& task);

// "5 Mar 2025": the day, English month and year of the date as written (a UTC time keeps its UTC
// date); a text that does not parse gives its first 10 characters.
QString dateShort(const QString& text);
// "5 Mar 2025, 09:07" in local time; the same fallback as dateShort.
QString dateTime(const QString& text);

// The minutes signing screen's boxes.
enum class BoxKind { signedImage, signedLabel, declined, otherSigner, myTarget };
BoxKind boxKind(const SignaturePlaceholder& placeholder, const QString& myEmail);
// Whether the placeholder is assigned to `myEmail` (already trimmed and lower-cased; empty owns nothing).
bool isMine(const SignaturePlaceholder& placeholder, const QString& myEmail);
// The user's pending placeholders in list order.
QList<SignaturePlaceholder> myPending(const QList<SignaturePlaceholder>& placeholders,
                                      const QString& myEmail);
// Where a placeholder lies on a page shown `shown` large whose own size is `pagePoints` (origin bottom-left
// in points, top-left on screen); none when the page or the box has no size. Not clamped to the page.
std::optional<QRectF> overlayRect(const SignaturePlaceholder& placeholder, QSizeF pagePoints, QSizeF shown);
// The signature image of a placeholder or history step, or empty when the text is not valid base64.
QByteArray decodedImage(const QString& base64);

} // namespace quorvel::sigtasks
