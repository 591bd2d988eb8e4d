/*
 * Holds one view at a time and swaps it as a whole. Each show method builds a new view and passes
 * it to _replace, which retires the old one and resets the spinner flag and the empty text. A
 * caller therefore sets its own state after that call.
 */
#include "features/signatures/ui/signature_list_body.h"

#include "core/theme/app_metrics.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/progress_spinner.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kSignatureListBodyEmptyGap = 120;

} // namespace

SignatureListBody::SignatureListBody(QWidget* parent) : QWidget(parent)
{
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
}

void SignatureListBody::showSpinner()
{
    auto* holder = new QWidget;
    holder->setObjectName(u"signatureListLoading"_s);
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
    _replace(holder);
    _spinning = true;
}

// The returned column belongs to the new view, so it must not be used after the next show call.
QVBoxLayout* SignatureListBody::showList()
{
    auto* page = new CenteredColumn(kMaxContentWidth, QMargins(Space::xl, Space::md, Space::xl, Space::xxxl));
    page->column()->setSpacing(Space::lg);
    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"signatureList"_s);
    scroll->setContent(page);
    _replace(scroll);
    return page->column();
}

void SignatureListBody::showEmpty(AppIcon::Glyph icon, const QString& text)
{
    QVBoxLayout* column = showList();
    column->addSpacing(kSignatureListBodyEmptyGap);
    auto* empty = new EmptyState(icon, text);
    empty->setObjectName(u"signatureListEmpty"_s);
    column->addWidget(empty);
    column->addStretch(1);
    _emptyText = text;
}

void SignatureListBody::_replace(QWidget* next)
{
    if (_current) {
        // Hidden at once but deleted later, because the swap may be triggered by a button inside
        // the old view whose signal is still being handled.
        _current->hide();
        _current->deleteLater();
    }
    _current = next;
    _spinning = false;
    _emptyText.clear();
    _layout->addWidget(next);
}

} // namespace quorvel
