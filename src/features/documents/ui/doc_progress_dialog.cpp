/*
 * Shows the state of a running transfer and passes the user's wish to cancel on to whoever runs
 * it. The percent label and the cancel button start hidden and appear through setProgress() and
 * setCancellable(). Clicking "Cancel" emits cancelRequested() without closing anything, so the
 * owner must react to the signal and end the dialog itself.
 */
#include "features/documents/ui/doc_progress_dialog.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

DocProgressDialog::DocProgressDialog(const QString& message, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(u"docProgressDialog"_s);
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and the rounding to the dialog, so its child widgets
    // do not pick them up.
    setStyleSheet(u"#docProgressDialog { background: %1; border-radius: 16px; }"_s.arg(
        KitPalette::theme().dialogBackground.name()));
    setFixedWidth(Size::dialogSmall);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxxl, Space::xxl, Space::xxxl, Space::xl);
    column->setSpacing(Space::md);
    auto* row = new QHBoxLayout;
    row->setSpacing(Space::xl);
    row->addWidget(new ProgressSpinner(22, this), 0, Qt::AlignVCenter);
    _phase = new KitText(
        message, TextStyle::body, [] { return KitPalette::current().title; }, this);
    _phase->setObjectName(u"progressPhase"_s);
    row->addWidget(_phase, 1, Qt::AlignVCenter);
    _percent = new KitText(
        QString(), TextStyle::bodySemibold, [] { return KitPalette::current().title; }, this);
    _percent->setObjectName(u"progressPercent"_s);
    _percent->hide();
    row->addWidget(_percent, 0, Qt::AlignVCenter);
    column->addLayout(row);
    _cancel = KitButton::text(L10n::t(u"Cancel"_s), this);
    _cancel->setObjectName(u"progressCancel"_s);
    _cancel->hide();
    column->addWidget(_cancel, 0, Qt::AlignTrailing);
    connect(_cancel, &QPushButton::clicked, this, &DocProgressDialog::cancelRequested);
}

void DocProgressDialog::setPhase(const QString& phase)
{
    _phase->setText(phase);
}

QString DocProgressDialog::phase() const
{
    return _phase->text();
}

// Rounds down and clamps: 3 of 8 bytes shows 37%, and more bytes than announced still shows 100%.
void DocProgressDialog::setProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        _percent->hide();
        return;
    }
    const qint64 percent = std::clamp<qint64>(done * 100 / total, 0, 100);
    _percent->setText(L10n::f(u"{0}%"_s, {QString::number(percent)}));
    _percent->show();
}

QString DocProgressDialog::percent() const
{
    // isHidden() tells whether the label itself was hidden, so the answer is right even before the
    // dialog is on screen, when isVisible() would be false.
    return _percent->isHidden() ? QString() : _percent->text();
}

void DocProgressDialog::setCancellable(bool cancellable)
{
    _cancel->setVisible(cancellable);
    // Hidden here but not brought back when cancelling is offered again; the next setProgress()
    // with a known total does that.
    if (!cancellable)
        _percent->hide();
}

} // namespace quorvel
