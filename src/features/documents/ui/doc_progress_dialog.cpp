#include "features/documents/ui/doc_progress_dialog.h"

#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

DocProgressDialog::DocProgressDialog(const QString& message, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(u"docProgressDialog"_s);
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#docProgressDialog { background: %1; border-radius: 16px; }"_s.arg(
        KitPalette::theme().dialogBackground.name()));
    setFixedWidth(kWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(16);
    row->addWidget(new ProgressSpinner(22, this), 0, Qt::AlignVCenter);
    _phase = new KitText(
        message, {.pixelSize = 14}, [] { return KitPalette::current().title; }, this);
    _phase->setObjectName(u"progressPhase"_s);
    row->addWidget(_phase, 1, Qt::AlignVCenter);
}

void DocProgressDialog::setPhase(const QString& phase)
{
    _phase->setText(phase);
}

QString DocProgressDialog::phase() const
{
    return _phase->text();
}

} // namespace quorvel
