#pragma once

#include <QWidget>
#include <memory>

namespace quorvel {

class PreferenceStore;

// The root view of the application.
class VeskMobileApp : public QWidget {
    Q_OBJECT
public:
    static VeskMobileApp* create(std::shared_ptr<PreferenceStore> preferences);

private:
    explicit VeskMobileApp(std::shared_ptr<PreferenceStore> preferences);

    std::shared_ptr<PreferenceStore> _preferences;
};

} // namespace quorvel
