#pragma once

#include "domain/organization.h"

#include <QAbstractButton>

namespace quorvel {

class KitText;

// The sign-in screen's card of the current organisation: its name (or "Select organization"), its host
// (or "Direct · " and the host of an address no saved organisation has, or "Add your organization to
// continue"), a building in front and an expand mark at the end. A press opens the chooser.
class OrganizationCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit OrganizationCard(QWidget* parent = nullptr);

    // Shows the organisation of `apiBaseUrl` among `saved`.
    void present(const QList<Organization>& saved, const QString& apiBaseUrl);

    QString title() const;
    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitText* _title;
    KitText* _subtitle;
    bool _chosen = false;
};

} // namespace quorvel
