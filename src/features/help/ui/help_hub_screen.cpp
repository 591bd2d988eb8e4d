/*
 * Builds the help start page: a card that opens the guided tour, then a card with one row per
 * HelpTopic, then a footnote. The constructor puts all of it into the column of the HelpScrollBody
 * that it hands to PageScaffold. A click on a row or on the tour button leads to openTopic or
 * openTour, which push a new screen on the surrounding PageNavigator. TopicRow and RowDivider
 * share spacing constants, so the dividers line up with the row titles.
 */
#include "features/help/ui/help_hub_screen.h"

#include "core/l10n/l10n.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme_data.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_card.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/text_style.h"
#include "features/help/ui/guided_tour_screen.h"
#include "features/help/ui/help_icon_circle.h"
#include "features/help/ui/help_scroll_body.h"
#include "features/help/ui/help_topic.h"
#include "features/help/ui/help_topic_screen.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kRowPaddingV = Space::lg;
constexpr int kHelpHubIconDiameter = 40;
constexpr double kHelpHubIconSize = 22;
constexpr int kRowGap = Space::lgPlus;
constexpr double kHoverOpacity = 0.05;

KitText* heading(const QString& text, KitText::Style style, QWidget* parent)
{
    return new KitText(
        text, style, [] { return KitPalette::current().title; }, parent);
}

// One topic of the list: icon, title, subtitle on at most two lines, chevron; the whole row taps.
class TopicRow : public QAbstractButton {
public:
    TopicRow(const HelpTopic& topic, QWidget* parent) : QAbstractButton(parent)
    {
        // topicRow finds the row by this name, so the prefix must match the one used there.
        setObjectName(u"helpTopic_"_s + topic.id);
        setCursor(Qt::PointingHandCursor);
        // With focus from Tab alone, a click leaves no focus behind. paintEvent tints a focused
        // row, so click focus would keep the row tinted after the mouse has left.
        setFocusPolicy(Qt::TabFocus);
        // Makes Qt repaint the row when the mouse enters or leaves, which the tint in paintEvent
        // relies on.
        setAttribute(Qt::WA_Hover);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setText(L10n::t(topic.title));
        // Named by the whole title: the toolkit would read its "&" as a shortcut mark and drop it.
        setAccessibleName(text());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Space::xl, kRowPaddingV, Space::xl - Space::xs, kRowPaddingV);
        row->setSpacing(kRowGap);
        row->addWidget(new HelpIconCircle(topic.icon, kHelpHubIconDiameter, kHelpHubIconSize, this), 0,
                       Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        texts->addWidget(new KitText(
            text(), TextStyle::bodyLargeBold, [] { return KitPalette::current().title; }, this));
        auto* subtitle = new KitText(
            L10n::t(topic.subtitle), TextStyle::label, [] { return KitPalette::current().muted; }, this);
        subtitle->setObjectName(u"helpTopicSubtitle"_s);
        subtitle->setMaxLines(2);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(
            new AppIconView(
                AppIcon::chevronForward, IconSize::action, [] { return KitPalette::current().muted; }, this),
            0, Qt::AlignVCenter);
    }

    // The layout answers the size questions, because the labels in it are what is seen; the
    // button's own text is not painted.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // An idle row paints nothing and lets the card show through. Hover or focus tints at 0.05, a
    // press at 0.10.
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse() && !isDown() && !hasFocus())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), KitPalette::tint(KitPalette::current().primary,
                                                  isDown() ? 2 * kHoverOpacity : kHoverOpacity));
    }
};

// A divider that starts past the rows' icons.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(Size::divider); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The leading margin, icon and gap of a TopicRow added up, so the line starts where the
        // titles do; a change to the row's layout has to be made here too.
        const int indent = Space::xl + kHelpHubIconDiameter + kRowGap;
        QPainter painter(this);
        // With an indent of 80 and a width of 400, the line is 320 wide and starts at x 80, or at
        // 0 when right to left, as the icons are then on the right.
        const QRect line =
            isRightToLeft() ? QRect(0, 0, width() - indent, 1) : QRect(indent, 0, width() - indent, 1);
        painter.fillRect(line, KitPalette::current().outline);
    }
};

} // namespace

HelpHubScreen::HelpHubScreen(QWidget* parent)
    : PageScaffold(L10n::t(u"Help & Guide"_s), new HelpScrollBody, {}, parent)
{
    setObjectName(u"helpHubScreen"_s);
    // The cast relies on the HelpScrollBody given to PageScaffold in the initializer list above;
    // another body type there would have to change this line too.
    auto* body = static_cast<HelpScrollBody*>(this->body());
    QVBoxLayout* column = body->column();
    QWidget* host = column->parentWidget();

    // The tour card.
    QWidget* tour = new KitCard(host);
    tour->setObjectName(u"helpTourCard"_s);
    auto* tourColumn = new QVBoxLayout(tour);
    tourColumn->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    tourColumn->setSpacing(Space::mdPlus);
    auto* tourHeader = new QHBoxLayout;
    tourHeader->setSpacing(Space::mdPlus);
    tourHeader->addWidget(new AppIconView(
        AppIcon::tips, IconSize::largePlus, [] { return KitPalette::current().primary; }, tour));
    tourHeader->addWidget(heading(L10n::t(u"New to Quorvel?"_s), TextStyle::titleSmallBold, tour), 1);
    tourColumn->addLayout(tourHeader);
    tourColumn->addWidget(new KitText(
        L10n::t(
            u"Take the guided tour — a short walkthrough of connecting, creating, reviewing, publishing and "
            "annotating."_s),
        TextStyle::body, [] { return KitPalette::theme().scheme.onSurfaceVariant; }, tour));
    tourColumn->addSpacing(Space::xs);
    QPushButton* startTour = KitButton::filled(L10n::t(u"Start tour"_s), tour, AppIcon::play);
    startTour->setObjectName(u"helpStartTour"_s);
    connect(startTour, &QPushButton::clicked, this, &HelpHubScreen::openTour);
    tourColumn->addWidget(startTour);
    _startTour = startTour;
    column->addWidget(tour);

    column->addSpacing(Space::xxxl);
    auto* guides = heading(L10n::t(u"Guides"_s), TextStyle::subtitleBold, host);
    column->addWidget(guides);
    column->addSpacing(Space::mdPlus);

    QWidget* list = new KitCard(host);
    list->setObjectName(u"helpTopicList"_s);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, Space::xs, 0, Space::xs);
    rows->setSpacing(0);
    const QList<HelpTopic>& topics = HelpTopic::all();
    for (qsizetype i = 0; i < topics.size(); ++i) {
        auto* row = new TopicRow(topics[i], list);
        // The lambda keeps its own copy of the topic, so it depends neither on the loop's index
        // nor on the list.
        connect(row, &QAbstractButton::clicked, this, [this, topic = topics[i]] { openTopic(topic); });
        rows->addWidget(row);
        // Dividers go between rows, so six topics get five, and none follows the last.
        if (i + 1 < topics.size())
            rows->addWidget(new RowDivider(list));
    }
    column->addWidget(list);

    column->addSpacing(Space::xxl);
    auto* footnote = new KitText(
        L10n::t(u"Tips never pop up on their own — open this page whenever you need a hand."_s),
        TextStyle::label, [] { return KitPalette::current().muted; }, host);
    footnote->setObjectName(u"helpFootnote"_s);
    footnote->setAlignment(Qt::AlignHCenter);
    column->addWidget(footnote);
    column->addStretch(1);
}

// Searches all descendants for the object name that TopicRow sets; an unknown id gives null.
QAbstractButton* HelpHubScreen::topicRow(const QString& id) const
{
    return findChild<QAbstractButton*>(u"helpTopic_"_s + id);
}

void HelpHubScreen::openTour()
{
    // When no PageNavigator is found, the click does nothing.
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(new GuidedTourScreen);
}

void HelpHubScreen::openTopic(const HelpTopic& topic)
{
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->push(new HelpTopicScreen(topic));
}

} // namespace quorvel
