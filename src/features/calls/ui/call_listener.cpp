#include "features/calls/ui/call_listener.h"

#include <QVBoxLayout>

namespace quorvel {

CallListener::CallListener(QWidget* child, QWidget* parent) : QWidget(parent), _child(child)
{
    setObjectName(QStringLiteral("callListener"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_child);
}

} // namespace quorvel
