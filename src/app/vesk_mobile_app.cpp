#include "app/vesk_mobile_app.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

VeskMobileApp* VeskMobileApp::create(std::shared_ptr<PreferenceStore> preferences)
{
    return new VeskMobileApp(std::move(preferences));
}

VeskMobileApp::VeskMobileApp(std::shared_ptr<PreferenceStore> preferences)
    : _preferences(std::move(preferences))
{
    setObjectName(QStringLiteral("veskMobileApp"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Quorvel"), this);
    title->setObjectName(QStringLiteral("splashTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(28);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
}

} // namespace quorvel
