/*
 * Shows the tour steps as pages of a TourPager, one page for each TourStep, under a Skip button
 * and above the dots and the Back and Next buttons. Back and Next ask the pager to move; its
 * currentChanged signal then runs _controls, which brings the dots and buttons in line with the
 * page. Skip, Escape and Next on the last page all end in close, which emits closed and asks the
 * PageNavigator to pop the screen.
 */
#include "features/help/ui/guided_tour_screen.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/progress_dots.h"
#include "core/widgets/text_style.h"
#include "features/help/ui/help_icon_circle.h"
#include "features/help/ui/tour_pager.h"
#include "features/help/ui/tour_step.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kPageMaxWidth = 460;
constexpr int kGuidedTourIconDiameter = 112;
constexpr double kGuidedTourIconSize = 56;

// One page of the tour, centred, scrolling when the window is too low.
QWidget* tourPage(const TourStep& step)
{
    auto* content =
        new CenteredColumn(kPageMaxWidth, QMargins(Space::xxxl, Space::xxxl, Space::xxxl, Space::xxxl));
    QWidget* host = content->host();
    QVBoxLayout* column = content->column();
    column->addStretch(1);
    column->addWidget(new HelpIconCircle(step.icon, kGuidedTourIconDiameter, kGuidedTourIconSize, host), 0,
                      Qt::AlignHCenter);
    column->addSpacing(Space::huge);
    auto* title = new KitText(
        L10n::t(step.title), TextStyle::headlineHeavy, [] { return KitPalette::current().title; }, host);
    title->setObjectName(u"tourTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(Space::lg);
    auto* body = new KitText(
        L10n::t(step.body), TextStyle::bodyLargePlus,
        [] { return KitPalette::theme().scheme.onSurfaceVariant; }, host);
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    column->addStretch(1);

    auto* scroll = new KitScrollArea;
    scroll->setObjectName(u"tourPage"_s);
    scroll->setContent(content);
    return scroll;
}

} // namespace

GuidedTourScreen::GuidedTourScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"guidedTourScreen"_s);
    setProperty(AppThemeData::kRole, u"page"_s);
    // A QWidget subclass needs this attribute to paint a style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    // Takes the focus from a click so that Escape closes the tour, but is no stop on the Tab path: the
    // page has no role of its own for assistive tools.
    setFocusPolicy(Qt::ClickFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::lg, Space::md, Space::lg, Space::xl);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    QPushButton* skip = KitButton::text(L10n::t(u"Skip"_s), this);
    skip->setObjectName(u"tourSkip"_s);
    connect(skip, &QPushButton::clicked, this, &GuidedTourScreen::close);
    top->addWidget(skip);
    _skip = skip;
    column->addLayout(top);

    QList<QWidget*> pages;
    for (const TourStep& step : TourStep::all())
        pages.append(tourPage(step));
    _pager = new TourPager(pages, this);
    // _controls uses _dots, _back and _next, which are made further down, so the pager must not
    // change page until the constructor has set them.
    connect(_pager, &TourPager::currentChanged, this, &GuidedTourScreen::_controls);
    column->addWidget(_pager, 1);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(Space::lg, 0, Space::lg, 0);
    controls->setSpacing(Space::md);
    _dots = new ProgressDots(_pager->count(), 0, this);
    controls->addWidget(_dots, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    QPushButton* back = KitButton::text(L10n::t(u"Back"_s), this);
    back->setObjectName(u"tourBack"_s);
    connect(back, &QPushButton::clicked, this, &GuidedTourScreen::back);
    controls->addWidget(back);
    _back = back;
    // Left without text because _controls picks Next or Done.
    QPushButton* next = KitButton::filled(QString(), this);
    next->setObjectName(u"tourNext"_s);
    next->setMinimumWidth(Size::buttonMinWidthWide);
    connect(next, &QPushButton::clicked, this, &GuidedTourScreen::next);
    controls->addWidget(next);
    _next = next;
    column->addLayout(controls);
    // No page change has set the controls yet, so the first state is set by hand: dot 0, Back
    // hidden and the label on the Next button.
    _controls();
}

int GuidedTourScreen::currentPage() const
{
    return _pager->current();
}

int GuidedTourScreen::pageCount() const
{
    return _pager->count();
}

// Moves on by one page or, on the last, closes the tour. With eight pages, index 6 goes on to 7
// and index 7 closes, so no index past the end reaches the pager.
void GuidedTourScreen::next()
{
    if (currentPage() >= pageCount() - 1) {
        close();
        return;
    }
    _pager->animateTo(currentPage() + 1);
}

// On page 0 this does nothing, so a call is harmless even while the Back button is hidden.
void GuidedTourScreen::back()
{
    if (currentPage() > 0)
        _pager->animateTo(currentPage() - 1);
}

// closed goes out before the pop is requested, so directly connected listeners run first.
void GuidedTourScreen::close()
{
    emit closed();
    PageNavigator::maybePop(this);
}

// The dots and buttons follow the current page, however it became current.
void GuidedTourScreen::_controls()
{
    // Read from the pager instead of a copy kept here, so a move by button and a move by the pager
    // itself give the same result.
    const int page = currentPage();
    _dots->setCurrent(page);
    _back->setVisible(page > 0);
    _next->setText(L10n::t(page == pageCount() - 1 ? u"Done"_s : u"Next"_s));
}

// Escape is the desktop's back action.
void GuidedTourScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Other keys go on to QWidget, which ignores them so that the parent can handle them.
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
