#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quorvel {

class ProviderScope;

// One top-level route: its path and the page shown for it.
struct AppRoute {
    QString path;
    std::function<QWidget*(ProviderScope& scope)> build;
};

} // namespace quorvel
