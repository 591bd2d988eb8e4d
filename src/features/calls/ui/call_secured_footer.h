#pragma once

#include "domain/company_branding.h"

#include <QWidget>
#include <optional>

namespace quorvel {

class KitText;

// The line at the foot of the call screens: a lock and "Secured by Quorvel", followed by " · " and the
// company's name when the screen is branded with a company that has one.
class CallSecuredFooter : public QWidget {
    Q_OBJECT
public:
    explicit CallSecuredFooter(const std::optional<CompanyBranding>& company, QWidget* parent = nullptr);

    QString text() const;

private:
    KitText* _text;
};

} // namespace quorvel
