/*
 * Draws signing mode's bottom bar and turns two counts into everything it shows: icon, sentence
 * and button label. The owner passes the counts through setCounts; a press on the button then
 * comes back as finished() or next(), chosen from the same stored counts. The bar keeps no list of
 * placeholders and signs nothing itself.
 */
#include "features/reviewpack/ui/sign_only_bar.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr QRgb kPenBlue = 0xFF0A7FB0;

} // namespace

SignOnlyBar::SignOnlyBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"signOnlyBar"_s);
    // As tall as its row, however much room the reader has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    row->setSpacing(Space::md);
    // The colour is a function, not a value, so the icon can turn green once allDone() holds
    // without being made again.
    _icon = new AppIconView(
        AppIcon::edit, 20,
        [this] { return allDone() ? QColor::fromRgba(KitPalette::kGreen) : QColor::fromRgba(kPenBlue); },
        this);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    _text = new KitText(
        {}, TextStyle::labelBold,
        [] { return AppTheme::isDark() ? QColor::fromRgba(0xFFE7EDF3) : QColor::fromRgba(0xFF123F5B); },
        this);
    _text->setObjectName(u"signOnlyText"_s);
    row->addWidget(_text, 1, Qt::AlignVCenter);
    _button = KitButton::filled(QString(), this);
    _button->setObjectName(u"signOnlyButton"_s);
    _button->setMinimumHeight(Size::iconButton);
    _button->setIconSize(QSize(IconSize::medium, IconSize::medium));
    connect(_button, &QPushButton::clicked, this, &SignOnlyBar::_onPressed);
    row->addWidget(_button);
    // Needs icon, text and button in place; gives the bar a valid state before the first real
    // counts.
    setCounts(0, 0);
}

// For 3 placeholders, 1 done reads "1 of 3 signed" with "Next signature"; 3 done gives the shield
// and "Done". With 0 there is nothing to sign: the button says "Done", but allDone() needs at
// least one, so the pencil stays.
void SignOnlyBar::setCounts(int total, int done)
{
    _total = total;
    _done = done;
    if (total == 0)
        _text->setText(L10n::t(u"No signature is assigned to you here."_s));
    else if (allDone())
        _text->setText(L10n::t(u"All your signatures are complete."_s));
    else
        _text->setText(L10n::f(u"{0} of {1} signed"_s, {done, total}));
    const bool finish = total == 0 || allDone();
    _icon->setGlyph(allDone() ? AppIcon::shieldCheck : AppIcon::edit);
    _button->setText(finish ? L10n::t(u"Done"_s) : L10n::t(u"Next signature"_s));
    const AppIcon::Glyph glyph = finish ? AppIcon::check : AppIcon::chevronForward;
    _button->setIcon(AppIcon::icon(glyph, [] { return QColor(Qt::white); }));
    update();
}

QString SignOnlyBar::text() const
{
    return _text->text();
}

// Tests the same condition as finish in setCounts, so the signal sent matches the label on the
// button.
void SignOnlyBar::_onPressed()
{
    if (_total == 0 || allDone())
        emit finished();
    else
        emit next();
}

void SignOnlyBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = AppTheme::isDark();
    painter.fillRect(rect(), dark ? QColor::fromRgba(0xFF16202C) : QColor(Qt::white));
    painter.setPen(dark ? QColor::fromRgba(0xFF2A3845) : QColor::fromRgba(0xFFD5E2EC));
    painter.drawLine(rect().topLeft(), rect().topRight());
}

} // namespace quorvel
