/*
 * Shows a centred error message at once and adds the reference when the pending task delivers it.
 * Until then the second label stays empty.
 */
#include "core/widgets/system_error_widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

SystemErrorWidget::SystemErrorWidget(QWidget* parent) : QWidget(parent), _referenceLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("systemErrorWidget"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Something went wrong."), this);
    title->setAlignment(Qt::AlignCenter);
    _referenceLabel->setAlignment(Qt::AlignCenter);
    // Lets the user select and copy the reference.
    _referenceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(_referenceLabel);
    layout->addStretch();
}

void SystemErrorWidget::awaitReference(QCoro::Task<QString> pendingReference)
{
    // With this widget as context, the callback is dropped if the widget is destroyed before the
    // task finishes.
    QCoro::connect(std::move(pendingReference), this,
                   [this](const QString& reference) { _showReference(reference); });
}

void SystemErrorWidget::_showReference(const QString& reference)
{
    _reference = reference;
    _referenceLabel->setText(QStringLiteral("Reference: %1").arg(reference));
}

} // namespace quorvel
