#pragma once

#include "domain/company_branding.h"

#include <QList>
#include <QWidget>
#include <optional>

namespace quorvel {

class ProviderScope;

// The sheet that switches the company: "All companies" and each of the member's companies, the
// current one bold with a check. Choosing one sets the company, resets the workspace to all
// workspaces and closes the sheet. It rises from the bottom of the window as the kit's other sheets do
// (rounded, over a dimmed window) and takes at most 70 % of its height, scrolling beyond.
class CompanySwitcherSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.70;

    // Opens the sheet over the window of `context`.
    static CompanySwitcherSheet* open(ProviderScope& scope, QWidget* context);

    // Sets the company (none for all companies) and the workspace to all, then closes.
    void choose(const std::optional<QString>& companyId);
    // Closes without a choice.
    void reject();

Q_SIGNALS:
    // A company (or all companies) was chosen.
    void chosen();

private:
    explicit CompanySwitcherSheet(ProviderScope& scope);
    QWidget* _row(const std::optional<CompanyBranding>& company, bool current);

    ProviderScope& _scope;
};

} // namespace quorvel
