#pragma once

#include "domain/participant_min.h"
#include "domain/signature_placeholder.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>

#include <optional>

class QHBoxLayout;

namespace quorvel {

// What a long press on a signature placeholder may do.
enum class PlaceholderAction { sign, decline, remove };

struct PlaceholderRights {
    bool sign = false;
    bool decline = false;
    bool remove = false;

    bool any() const { return sign || decline || remove; }
};

// A row of a bottom sheet: a leading widget, a title and an optional line under it; the whole row is
// the button.
class SheetChoiceRow : public QAbstractButton {
    Q_OBJECT
public:
    SheetChoiceRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The placeholder's sheet: the assignee (or "Signature") with the e-mail, then "Sign", "Decline" and
// "Delete" as the rights allow. None when closed without a choice.
QCoro::Task<std::optional<PlaceholderAction>>
showPlaceholderMenu(QWidget* context, SignaturePlaceholder placeholder, PlaceholderRights rights);

// "Assign signature to": one row per participant in the server's order, or "No participants found.".
// None when dismissed.
QCoro::Task<std::optional<ParticipantMin>> showSignerPicker(QWidget* context,
                                                            QList<ParticipantMin> participants);

// The initial of a participant's badge: the name's first letter in capitals, "?" for an empty name.
QString signerInitial(const QString& name);

} // namespace quorvel
