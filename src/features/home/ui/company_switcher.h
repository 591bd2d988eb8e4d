#pragma once

#include "features/organisation/company_branding.h"

#include <QDialog>
#include <QList>
#include <optional>

namespace quorvel {

class ProviderScope;

// The sheet that switches the company: "All companies" and each of the member's companies, the
// current one bold with a check. Choosing one sets the company, resets the workspace to all
// workspaces and closes the sheet. It rises from the bottom of the window and takes at most 70 % of
// its height.
class CompanySwitcherSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.70;

    CompanySwitcherSheet(ProviderScope& scope, QWidget* window);

    // Sets the company (none for all companies) and the workspace to all, then closes.
    void choose(const std::optional<QString>& companyId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _row(const std::optional<CompanyBranding>& company, bool current);
    void _place();

    ProviderScope& _scope;
    QWidget* _window;
};

} // namespace quorvel
