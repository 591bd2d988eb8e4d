#pragma once

#include "domain/company_branding.h"

#include <QWidget>

namespace quorvel {

class ProviderScope;

// The small mark of the company a call screen is branded with: the company's logo when it has one
// whose bytes are not empty, else the first two letters (upper case) of its short label, or of
// "Quorvel" when that is blank, on the accent colour.
class CallCompanyMark : public QWidget {
    Q_OBJECT
public:
    CallCompanyMark(ProviderScope& scope, const CompanyBranding& company, int side,
                    QWidget* parent = nullptr);

    // The letters shown without a logo.
    static QString letters(const CompanyBranding& company);
    // Whether the logo (rather than the letters) shows.
    bool showsLogo() const;

private:
    class LogoImage* _logo;
};

} // namespace quorvel
