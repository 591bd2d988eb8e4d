/*
 * Hands the engine a label named fakeRoot, the name the host window test checks.
 */
#include "core/platform/engine.h"

#include <QLabel>

extern "C" Q_DECL_EXPORT void quorvel_main(quorvel::Engine* engine)
{
    auto* root = new QLabel(QStringLiteral("drawn"));
    root->setObjectName(QStringLiteral("fakeRoot"));
    engine->setRootView(root);
}
