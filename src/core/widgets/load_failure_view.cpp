/*
 * Builds two centred pages for a load that a screen drives: a failure page and a spinner page. The
 * view neither knows nor restarts the load; it shows the text it was given and passes a press of
 * Retry on as a signal, so the owner must connect retryRequested() and switch pages itself.
 */
#include "core/widgets/load_failure_view.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/progress_spinner.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

LoadFailureView::LoadFailureView(const Look& look, const Names& names, QWidget* parent) : QWidget(parent)
{
    setObjectName(names.view);
    auto* column = new QVBoxLayout(this);
    if (look.margins)
        column->setContentsMargins(*look.margins);
    column->setSpacing(Space::lg);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the vertical middle.
    column->addStretch(1);
    column->addWidget(new AppIconView(
                          look.glyph, look.iconSize, [] { return KitPalette::current().danger; }, this),
                      0, Qt::AlignHCenter);
    // Starts empty; the owner fills it through setText() once there is a failure to tell. Unlike
    // the icon and the button, it is added without a layout alignment, so it gets the column's
    // full width to wrap in and centres its own lines.
    _text = new KitText({}, look.textStyle, look.textColor, this);
    _text->setObjectName(names.text);
    _text->setAlignment(Qt::AlignHCenter);
    column->addWidget(_text);
    _retry = KitButton::filled(L10n::t(u"Retry"_s), this, AppIcon::refresh);
    _retry->setObjectName(names.retry);
    connect(_retry, &QPushButton::clicked, this, &LoadFailureView::retryRequested);
    column->addWidget(_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void LoadFailureView::setText(const QString& text)
{
    _text->setText(text);
}

QString LoadFailureView::text() const
{
    return _text->text();
}

QWidget* LoadFailureView::spinnerPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new ProgressSpinner(ProgressSpinner::kDefaultSize, page), 0, Qt::AlignCenter);
    return page;
}

} // namespace quorvel
