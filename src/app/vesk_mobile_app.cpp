#include "app/vesk_mobile_app.h"

#include "core/config/shared_preferences_provider.h"
#include "core/state/provider_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

VeskMobileApp* VeskMobileApp::create(std::shared_ptr<PreferenceStore> preferences)
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(std::move(preferences)));
    return new VeskMobileApp(std::make_unique<ProviderScope>(std::move(overrides)));
}

VeskMobileApp::VeskMobileApp(std::unique_ptr<ProviderScope> scope) : _scope(std::move(scope))
{
    setObjectName(QStringLiteral("veskMobileApp"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Quorvel"), this);
    title->setObjectName(QStringLiteral("splashTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(22);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
}

VeskMobileApp::~VeskMobileApp() = default;

} // namespace quorvel
