/*
 * Lays out an app bar over the body and ties the back arrow to whichever navigator encloses the
 * page. The navigator is never stored: it is looked up when the page is shown, to decide on the
 * arrow, and again when the arrow is pressed. A page can therefore be built before it is pushed
 * anywhere.
 */
#include "core/widgets/page_scaffold.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_theme_data.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kBarPadding = 8;
constexpr int kBarIconSize = 22;

} // namespace

PageScaffold::PageScaffold(const QString& title, QWidget* body, const QList<QWidget*>& actions,
                           QWidget* parent)
    : QWidget(parent)
    , _body(body)
{
    const char* role = AppThemeData::kRole;
    setProperty(role, u"page"_s);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);

    auto* bar = new QWidget(this);
    bar->setObjectName(u"appBar"_s);
    bar->setProperty(role, u"topBar"_s);
    bar->setAttribute(Qt::WA_StyledBackground);
    // The bar's height and the title's size are read from the theme once, here, whereas the
    // colours are passed as functions and follow a later theme change.
    bar->setFixedHeight(KitPalette::theme().topBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kBarPadding, 0, kBarPadding, 0);
    row->setSpacing(4);
    _back = new KitIconButton(bar);
    _back->setObjectName(u"appBarBack"_s);
    _back->setIcon(AppIcon::icon(AppIcon::arrowBack, [] { return KitPalette::theme().topBarForeground; }));
    _back->setIconSize(QSize(kBarIconSize, kBarIconSize));
    _back->setToolTip(L10n::t(u"Back"_s));
    // Hidden until showEvent() finds a navigator that can go back; during construction the page
    // may have no ancestors to search.
    _back->hide();
    connect(_back, &QToolButton::clicked, this, &PageScaffold::_goBack);
    row->addWidget(_back);
    _title = new KitText(
        title, {.pixelSize = double(KitPalette::theme().topBarTitlePixelSize), .weight = QFont::DemiBold},
        [] { return KitPalette::theme().topBarForeground; }, bar);
    _title->setObjectName(u"appBarTitle"_s);
    _title->setMaxLines(1);
    _title->setHeading(true);
    _subtitle = new KitText(
        {}, {.pixelSize = 12}, [] { return KitPalette::theme().topBarForeground; }, bar);
    _subtitle->setObjectName(u"appBarSubtitle"_s);
    _subtitle->setMaxLines(1);
    _subtitle->hide();
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    // With the matching stretch below, this centres the title vertically, alone or together with
    // the subtitle.
    titles->addStretch(1);
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    titles->addStretch(1);
    row->addSpacing(8);
    row->addLayout(titles, 1);
    // Adding an action to the row makes the bar its parent, so the page owns the actions from here
    // on. They keep the order of the list.
    for (QWidget* action : actions)
        row->addWidget(action);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(_body, 1);
}

QString PageScaffold::title() const
{
    return _title->text();
}

void PageScaffold::setTitle(const QString& title)
{
    _title->setText(title);
}

void PageScaffold::setSubtitle(const QString& subtitle)
{
    _subtitle->setText(subtitle);
    // A hidden widget takes no room in the layout, so without a subtitle the title moves back to
    // the middle of the bar.
    _subtitle->setVisible(!subtitle.isEmpty());
}

QString PageScaffold::subtitle() const
{
    return _subtitle->text();
}

void PageScaffold::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Asked again at each show, because the answer depends on where the page now sits. In a
    // PageStack the root alone gives a count of 1 and no arrow; a page pushed over it makes the
    // count 2 and the arrow appears.
    PageNavigator* navigator = PageNavigator::of(this);
    _back->setVisible(navigator && navigator->canPop());
}

void PageScaffold::_goBack()
{
    // Goes through the same lookup as showEvent(), so a press does nothing if the navigator can no
    // longer go back.
    PageNavigator::maybePop(this);
}

} // namespace quorvel
