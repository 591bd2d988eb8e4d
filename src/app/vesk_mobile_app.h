#pragma once

#include <QWidget>
#include <memory>

namespace quorvel {

class PreferenceStore;
class ProviderScope;

// The root view of the application. It owns the application's provider container, whose only
// override is the preference store opened at start-up.
class VeskMobileApp : public QWidget {
    Q_OBJECT
public:
    static VeskMobileApp* create(std::shared_ptr<PreferenceStore> preferences);
    ~VeskMobileApp() override;

    ProviderScope& scope() const { return *_scope; }

private:
    explicit VeskMobileApp(std::unique_ptr<ProviderScope> scope);

    std::unique_ptr<ProviderScope> _scope;
};

} // namespace quorvel
