/*
 * Equal stretches above and below centre the widget vertically; the returned holder has no parent,
 * so the caller must place it.
 */
#include "core/widgets/centred_holder.h"

#include <QVBoxLayout>

namespace quorvel {

QWidget* centredHolder(QWidget* widget)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->addStretch(1);
    column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return holder;
}

} // namespace quorvel
