/*
 * Shares one QPointer among all copies of a key, so attaching through one copy reaches the others.
 */
#include "core/guide/guide_key.h"

namespace quorvel {

GuideKey::GuideKey() : _slot(std::make_shared<QPointer<QWidget>>())
{
}

void GuideKey::attach(QWidget* control) const
{
    *_slot = control;
}

QWidget* GuideKey::widget() const
{
    return _slot->data();
}

} // namespace quorvel
