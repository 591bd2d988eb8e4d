/*
 * Builds one scrolling page of kit widgets and replaces it whole when the appearance or language
 * changes. A choice in the top tabs reaches setVariant, which stores it, applies it to the
 * application and calls _rebuild; that retires the old page and puts the result of _buildContent
 * into a new scroll area. Theme and language must be in force before building, because many texts
 * and colours are read once, while the widgets are created. The helpers before the class assemble
 * sample cards and rows, and GuidePreview paints its own scene around a real guide card.
 */
#include "features/kit_gallery/ui/kit_gallery_screen.h"

#include "core/guide/guide_button.h"
#include "core/guide/guide_card.h"
#include "core/guide/guide_overlay.h"
#include "core/guide/page_guide.h"
#include "core/l10n/l10n.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client_exception.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_filter_bar.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_badge.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_info_row.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/app_pill.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_section_label.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/file_type_icon.h"
#include "core/widgets/kit_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_navigator.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/text_style.h"
#include "features/help/help_routes.h"
#include "features/kit_gallery/sample_board_pack.h"
#include "features/reviewpack/reviewpack_routes.h"
#include "router/screen_registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kKitGalleryMaxWidth = 760;
// The gap between a section's label and its first element. The section lambda adds it, so the code
// after a section call starts directly with its content.
constexpr int kKitGalleryLabelGap = Space::mdPlus;

// Demonstration content (titles, names, places) as an organisation would enter it in either language.
// Interface texts still go through the text lookup.
QString sample(const char* english, const char* arabic)
{
    // The language is read at the time of the call and the result is a plain string, so a text
    // already placed in a widget changes only when the page is rebuilt.
    return L10n::arabic() ? QString::fromUtf8(arabic) : QString::fromUtf8(english);
}

// Lays the items side by side at their own widths. Adding them to the layout makes the holder
// their parent, whichever parent they were created with, and the final stretch takes the spare
// width so that they stay together at the leading edge.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> items, int spacing = 8)
{
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    for (QWidget* item : items)
        line->addWidget(item, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return holder;
}

// A frame in the card style for elements that need a surface to sit on.
QWidget* surface(QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setProperty(AppThemeData::kRole, u"card"_s);
    // Lets a plain QWidget paint the background that the style sheet gives to its role. The
    // hairline margins below keep a child off the outermost edge, so that it does not paint over
    // it.
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(Space::hairline, Space::hairline, Space::hairline, Space::hairline);
    layout->setSpacing(0);
    return frame;
}

// Puts one child into a card frame of fixed height. The layout makes the frame the child's parent,
// so callers can pass a widget created without one. The child gets the height less the two
// hairline margins.
QWidget* surface(QWidget* child, int height, QWidget* parent)
{
    QWidget* frame = surface(parent);
    frame->setFixedHeight(height);
    frame->layout()->addWidget(child);
    return frame;
}

struct PillSpec {
    QString text;
    QColor color;
};

// Stacks a head (badge, title, pills) over one information row for each entry of `info`. The inner
// widgets and layouts are created without a parent and get one as they are added; the finished
// content then goes to the list card. Pill colours are fixed when the card is built.
QWidget* meetingCard(const QString& title, const QList<PillSpec>& pills,
                     const QList<std::pair<AppIcon::Glyph, QString>>& info, QWidget* parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::md);
    auto* head = new QHBoxLayout;
    head->setSpacing(Space::lg);
    head->addWidget(new AppIconBadge(AppIcon::eventNote, KitPalette::current().primary), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::sm);
    titles->addWidget(new AppCardTitle(title));
    auto* pillRow = new QHBoxLayout;
    pillRow->setSpacing(0);
    bool first = true;
    for (const PillSpec& pill : pills) {
        // The row's own spacing is zero because each pill after the first brings its gap as a
        // margin. With three pills, the first has no margin and the other two have kAfterElement.
        pillRow->addWidget(new AppPill(pill.text, pill.color, first ? QMargins() : AppPill::kAfterElement));
        first = false;
    }
    pillRow->addStretch(1);
    titles->addLayout(pillRow);
    // The stretch factor gives the titles all the width that the badge leaves.
    head->addLayout(titles, 1);
    column->addLayout(head);
    for (const auto& [icon, text] : info)
        column->addWidget(new AppInfoRow(icon, text));
    return new AppListCard(
        content, [] {}, AppListCard::kInsets, AppListCard::kMargin, parent);
}

// A still picture of a running guide: a dimmed page with its control cut out and the step's card.
class GuidePreview : public QWidget {
public:
    explicit GuidePreview(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(Size::listMaxHeight);
        // The step names no widget to point at (std::nullopt), because the control is only painted
        // here. _target() supplies its place instead.
        GuideStep step{
            u"Sign in"_s,
            u"Enter your username or email and password, then Sign In. You can enable biometrics to sign "
            "in faster next time."_s,
            std::nullopt, AppIcon::login};
        // The callbacks do nothing, so using the card's controls does not start or move a real
        // guide.
        _card = new GuideCard(
            step, 1, 3, false, [] {}, [] {}, [] {}, this);
    }

protected:
    // The place of the painted control, centred and at most 260 wide, with 32 kept free on each
    // side. A width of 760 gives 260 at x = 250; a width of 300 gives 236 at x = 32. Both the
    // card's placement and the painting use it, so the card and the cut-out stay in step.
    QRectF _target() const
    {
        const double w = std::min(260.0, width() - 64.0);
        return {(width() - w) / 2, 48, w, 44};
    }

    void resizeEvent(QResizeEvent*) override
    {
        const int m = GuideCard::kShadowMargin;
        const int w = PageGuide::cardWidth(width());
        // The card widget is larger than its visible box by the shadow margin on every side. The
        // height is therefore asked for the outer width and reduced to the visible height. With a
        // margin of 10 and a visible width of 300, it asks for 320; an answer of 220 means a
        // visible height of 200.
        const int h = _card->heightForWidth(w + 2 * m) - 2 * m;
        const QRect box = PageGuide::cardGeometry(size(), _target(), QSize(w, h));
        // PageGuide places the visible box, and the margin is added back here so that the shadow
        // has room around it.
        _card->setGeometry(box.adjusted(-m, -m, m, m));
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppThemeData& theme = KitPalette::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath page;
        page.addRoundedRect(QRectF(rect()), theme.cardRadius, theme.cardRadius);
        // The clip holds for everything painted below, so the background and the dimming layer
        // both end at the rounded corners.
        painter.setClipPath(page);
        painter.fillRect(rect(), theme.pageBackground);
        // The page under the guide: a few placeholder lines and the control the step talks about.
        painter.setPen(Qt::NoPen);
        // The lines start at y = 118, below the control, which ends at 92. They are 22 apart and
        // take 70, 55 and 40 percent of the width.
        painter.setBrush(theme.cardBorder);
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(32, 118 + i * 22, width() * (0.7 - i * 0.15), 10), 5, 5);
        const QRectF target = _target();
        painter.setBrush(theme.filledButtonBackground);
        painter.drawRoundedRect(target, theme.filledButtonRadius, theme.filledButtonRadius);
        painter.setPen(theme.filledButtonForeground);
        painter.drawText(target, Qt::AlignCenter, L10n::t(u"Sign In"_s));
        // The dimming covers the whole area except a hole 6 units larger than the control on each
        // side, so y from 48 to 92 becomes 42 to 98. It has to come after the page and the
        // control, or they would be drawn over it at full brightness.
        QPainterPath dim;
        dim.addRect(rect());
        QPainterPath hole;
        hole.addRoundedRect(target.adjusted(-6, -6, 6, 6), Radius::lg, Radius::lg);
        painter.fillPath(dim.subtracted(hole), QColor::fromRgba(GuideOverlay::kDimColor));
        // The outline comes last so that the dimming does not darken it. The card is a child
        // widget and is painted above all of this.
        painter.setPen(QPen(KitPalette::current().primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(hole);
    }

private:
    // A child of this widget, which deletes it. resizeEvent uses it without a check: a widget not
    // yet shown receives its resize event only when it is shown, and by then the constructor has
    // set this.
    GuideCard* _card;
};

} // namespace

KitGalleryScreen::KitGalleryScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"kitGalleryScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Takes over the appearance and language already in force, so opening the page changes nothing
    // for the rest of the application. The layout above must exist before _rebuild, which adds the
    // page to it.
    _dark = AppTheme::isDark();
    _arabic = L10n::arabic();
    _rebuild();
}

void KitGalleryScreen::setVariant(bool dark, bool arabic)
{
    _dark = dark;
    _arabic = arabic;
    // Both settings are applied before the rebuild, because building reads the current palette and
    // looks up texts. In the other order, the page would show the previous variant. The stored
    // flags decide which tabs appear selected.
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    L10n::setLanguage(arabic ? AppLanguage::arabic : AppLanguage::english);
    _rebuild();
}

// Set from the constructor on. The pointer is good only until the next setVariant, which replaces
// the whole page, so fetch it again after a switch.
QWidget* KitGalleryScreen::content() const
{
    return _scroll ? _scroll->widget() : nullptr;
}

// Adds the bar above the scroll area to the content's height at that width. With a bar of 56 and
// content of 3000, the result is 3056.
int KitGalleryScreen::fullHeight(int width) const
{
    return KitPalette::theme().topBarHeight + content()->heightForWidth(width);
}

// Runs once from the constructor, when there is no page to remove, and again for each setVariant,
// even when the variant stays the same.
void KitGalleryScreen::_rebuild()
{
    if (_page) {
        layout()->removeWidget(_page);
        // Deletion waits for the event loop, so the old page is hidden at once and does not remain
        // visible beside the new one. Waiting also keeps its widgets alive for any of their code
        // still running further up the call stack.
        _page->hide();
        _page->deleteLater();
    }
    _scroll = new KitScrollArea;
    _scroll->setObjectName(u"galleryScroll"_s);
    _scroll->setContent(_buildContent());
    _page = new PageScaffold(u"Quorvel kit"_s, _scroll, {}, this);
    layout()->addWidget(_page);
}

// Creates the content afresh in display order. Widgets with `host` as parent go into `column`,
// while those created without a parent get one from the card, frame or layout that receives them.
QWidget* KitGalleryScreen::_buildContent()
{
    const KitPalette& palette = KitPalette::current();
    auto* content =
        new CenteredColumn(kKitGalleryMaxWidth, QMargins(Space::xl, Space::xl, Space::xl, Space::xl));
    content->setObjectName(u"galleryContent"_s);
    QVBoxLayout* column = content->column();
    QWidget* host = content->host();

    // Starts a section. While the column has no items the space above is 0, so the first label
    // sits at the top; each later label gets Space::huge above it.
    const auto section = [&](const QString& title) {
        column->addSpacing(column->count() == 0 ? 0 : Space::huge);
        auto* label = new AppSectionLabel(title, host);
        column->addWidget(label);
        column->addSpacing(kKitGalleryLabelGap);
    };

    // Appearance and language of the whole application.
    section(L10n::t(u"Appearance"_s));
    column->addWidget(new AppSegmentedTabs(
        {{u"light"_s, L10n::t(u"Light"_s)}, {u"dark"_s, L10n::t(u"Dark"_s)}}, _dark ? u"dark"_s : u"light"_s,
        [this](const QString& value) {
            // The switch discards the page that holds these very tabs, so it waits until their
            // callback has returned. With `this` as context, the call is dropped if the screen
            // goes first. The language is read when the timer fires, so a change made in between
            // is kept.
            QTimer::singleShot(0, this, [this, dark = value == u"dark"_s] { setVariant(dark, _arabic); });
        },
        QMargins(), host));
    column->addSpacing(Space::md);
    // Languages are named in their own language, as language pickers do.
    column->addWidget(new AppSegmentedTabs(
        {{u"en"_s, u"English"_s}, {u"ar"_s, u"العربية"_s}}, _arabic ? u"ar"_s : u"en"_s,
        [this](const QString& value) {
            // Deferred for the same reason as the appearance switch; here the language is captured
            // and the appearance is read late.
            QTimer::singleShot(0, this, [this, arabic = value == u"ar"_s] { setVariant(_dark, arabic); });
        },
        QMargins(), host));

    // Tabs, search and filters, as a list screen stacks them.
    section(L10n::t(u"Meetings"_s));
    QWidget* listTop = surface(host);
    // The cast relies on surface() giving its frame a QVBoxLayout, and must change if that does.
    // The hairline margins are replaced by a bottom margin only, since the rows below bring their
    // own insets.
    auto* listTopColumn = static_cast<QVBoxLayout*>(listTop->layout());
    listTopColumn->setContentsMargins(0, 0, 0, Space::md);
    // These tabs, the search field and the filter bar are kept in variables because the page guide
    // near the end attaches its keys to them.
    auto* tabs = new AppSegmentedTabs(
        {{u"current"_s, L10n::t(u"Current"_s)},
         {u"past"_s, L10n::t(u"Past"_s)},
         {u"calendar"_s, L10n::t(u"Calendar"_s)}},
        u"current"_s, [](const QString&) {}, AppSegmentedTabs::kFirstRowInsets, listTop);
    tabs->setObjectName(u"galleryTabs"_s);
    listTopColumn->addWidget(tabs);
    listTopColumn->addWidget(new AppSegmentedTabs(
        {{u"all"_s, L10n::t(u"All"_s)}, {u"unread"_s, L10n::t(u"Unread"_s)}}, u"unread"_s,
        [](const QString&) {}, AppSegmentedTabs::kSecondRowInsets, listTop));
    auto* search = new AppSearchField(
        L10n::t(u"Search meetings"_s), [](const QString&) {}, {}, AppSearchField::kInsets, listTop);
    search->setObjectName(u"gallerySearch"_s);
    listTopColumn->addWidget(search);
    // Maps status codes to translated labels. The chip's callback captures a copy because it
    // outlives this function, and a code missing from the table is shown as it is.
    const QHash<QString, QString> statusLabels{{u"InProgress"_s, L10n::t(u"In progress"_s)},
                                               {u"Approved"_s, L10n::t(u"Approved"_s)}};
    auto* filters = new AppFilterBar(
        {
            new AppFilterChip(AppIcon::business, L10n::t(u"All workspaces"_s), {},
                              {sample("Board", "المجلس")}, [](const QString&) {}),
            new AppFilterChip(
                AppIcon::checkCircle, L10n::t(u"All statuses"_s), u"Approved"_s,
                {u"InProgress"_s, u"Approved"_s}, [](const QString&) {},
                [statusLabels](const QString& value) { return statusLabels.value(value, value); }),
            new AppFilterChip(AppIcon::eventNote, L10n::t(u"All types"_s), {}, {}, [](const QString&) {}),
            new AppFilterChip(AppIcon::flag, L10n::t(u"All priorities"_s), {}, {}, [](const QString&) {}),
        },
        AppFilterBar::kDefaultHeight, listTop);
    filters->setObjectName(u"galleryFilters"_s);
    listTopColumn->addWidget(filters);
    column->addWidget(listTop);
    column->addSpacing(Space::lgPlus);

    column->addWidget(meetingCard(
        sample("Board of Directors — Q3 quarterly meeting with the audit and risk committee reports",
               "مجلس الإدارة — الاجتماع الربعي الثالث مع تقارير لجنتي التدقيق والمخاطر"),
        {{L10n::t(u"LIVE"_s), QColor::fromRgba(KitPalette::kRed)}, {u"BOD-2025-03"_s, palette.muted}},
        {{AppIcon::schedule, sample("Today, 10:00 – 12:30", "اليوم، 10:00 – 12:30")},
         {AppIcon::place, sample("Main boardroom, 12th floor", "قاعة المجلس الرئيسية، الطابق 12")},
         {AppIcon::person, sample("Organizer: Lina Haddad", "المنظِّم: لينا حداد")}},
        host));
    column->addWidget(
        meetingCard(sample("Audit Committee", "لجنة التدقيق"),
                    {{L10n::t(u"Published"_s), QColor::fromRgba(KitPalette::kGreen)},
                     {L10n::t(u"Pending"_s), QColor::fromRgba(KitPalette::kAmber)}},
                    {{AppIcon::calendar, sample("Thu 18 Sep, 14:00", "الخميس 18 سبتمبر، 14:00")},
                     {AppIcon::link, sample("Online meeting", "اجتماع عبر الإنترنت")}},
                    host));
    // fromRgba reads the alpha from the top byte, so the FF in the draft colour is needed: with 00
    // there the colour would be fully transparent.
    column->addWidget(meetingCard(
        sample("Nominations and remuneration", "الترشيحات والمكافآت"),
        {{L10n::t(u"Draft"_s), QColor::fromRgba(0xFF8A6D14)}, {L10n::t(u"In Review"_s), palette.primary}},
        {{AppIcon::calendar, sample("Mon 6 Oct, 09:30", "الاثنين 6 أكتوبر، 09:30")}}, host));

    // Status pills in every tone, badges, information rows.
    section(L10n::t(u"Status"_s));
    // The colours come from two places: primary and muted are read from the palette in force,
    // while green, amber, purple and red are constants of KitPalette.
    column->addWidget(row(host, {new AppPill(L10n::t(u"In Review"_s), palette.primary),
                                 new AppPill(L10n::t(u"Completed"_s), palette.muted),
                                 new AppPill(L10n::t(u"Approved"_s), QColor::fromRgba(KitPalette::kGreen)),
                                 new AppPill(L10n::t(u"Overdue"_s), QColor::fromRgba(KitPalette::kAmber)),
                                 new AppPill(L10n::t(u"Signed"_s), QColor::fromRgba(KitPalette::kPurple)),
                                 new AppPill(L10n::t(u"Rejected"_s), QColor::fromRgba(KitPalette::kRed))}));
    column->addSpacing(Space::lgPlus);
    column->addWidget(row(host,
                          {new AppIconBadge(AppIcon::eventNote, palette.primary),
                           new AppIconBadge(AppIcon::checklist, QColor::fromRgba(KitPalette::kGreen)),
                           new AppIconBadge(AppIcon::notifications, QColor::fromRgba(KitPalette::kAmber)),
                           new AppIconBadge(AppIcon::signature, QColor::fromRgba(KitPalette::kPurple)),
                           new AppIconBadge(AppIcon::warning, QColor::fromRgba(KitPalette::kRed)),
                           new AppIconBadge(AppIcon::folder, palette.muted, 30)},
                          12));
    column->addSpacing(Space::lgPlus);
    auto* infoCard = new QWidget;
    auto* infoColumn = new QVBoxLayout(infoCard);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(Space::md);
    infoColumn->addWidget(
        new AppInfoRow(AppIcon::calendar, L10n::t(u"Due date"_s) + u": "_s + sample("30 Sep", "30 سبتمبر")));
    infoColumn->addWidget(new AppInfoRow(
        AppIcon::description,
        sample(
            "Review the revised risk appetite statement and the internal audit plan before the next session.",
            "مراجعة بيان الرغبة في المخاطر المعدَّل وخطة التدقيق الداخلي قبل الجلسة القادمة.")));
    infoColumn->addWidget(
        new AppInfoRow(AppIcon::warning, L10n::t(u"Overdue"_s), QColor::fromRgba(KitPalette::kRed), true));
    // No outer margin here, unlike the meeting cards: the space around this card comes from the
    // column's own spacing items.
    column->addWidget(new AppListCard(infoCard, {}, AppListCard::kInsets, QMargins(), host));

    // Files.
    section(L10n::t(u"Documents"_s));
    auto* icons = new QWidget(host);
    auto* iconRow = new QHBoxLayout(icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(Space::lgPlus);
    // Bottom alignment sets all icons on one line, which matters for the next loop, where the same
    // PDF icon follows at smaller sizes.
    for (const char* ext : {"docx", "xlsx", "csv", "pptx", "pdf", "png", "txt", "zip", "mp4", ""})
        iconRow->addWidget(new FileTypeIcon(QString::fromLatin1(ext), 34, icons), 0, Qt::AlignBottom);
    for (double size : {30.0, 26.0, 24.0})
        iconRow->addWidget(new FileTypeIcon(u"pdf"_s, size, icons), 0, Qt::AlignBottom);
    iconRow->addStretch(1);
    column->addWidget(icons);
    column->addSpacing(Space::lgPlus);
    auto* files = new QWidget;
    auto* fileColumn = new QVBoxLayout(files);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    fileColumn->setSpacing(Space::lg);
    // The first name ends in upper-case letters, so its row also shows how FileTypeIcon::forName
    // treats the case of an ending.
    const QList<std::pair<QString, QString>> fileRows{
        {sample("Board Minutes.PDF", "محضر المجلس.PDF"), u"1.2 MB"_s},
        {sample("Budget 2026.xlsx", "موازنة 2026.xlsx"), u"384 KB"_s},
        {sample("Strategy deck.pptx", "عرض الاستراتيجية.pptx"), u"6.8 MB"_s},
    };
    for (const auto& [name, size] : fileRows) {
        // The line has no parent yet. When fileColumn takes it at the end of the loop, the icon
        // and texts added to it become children of `files`.
        auto* line = new QHBoxLayout;
        line->setSpacing(Space::lg);
        line->addWidget(FileTypeIcon::forName(name, 30), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        // The colour is passed as a function that looks up the current palette, not as a fixed
        // value like the pill colours.
        texts->addWidget(
            new KitText(name, TextStyle::bodySemibold, [] { return KitPalette::current().title; }));
        texts->addWidget(
            new KitText(size, TextStyle::captionLarge, [] { return KitPalette::current().muted; }));
        line->addLayout(texts, 1);
        fileColumn->addLayout(line);
    }
    column->addWidget(new AppListCard(
        files, [] {}, AppListCard::kInsets, QMargins(), host));
    column->addSpacing(Space::lgPlus);
    // The read-only PDF viewer on a generated board pack.
    QPushButton* viewer = KitButton::outlined(L10n::t(u"Open the PDF viewer"_s), host);
    viewer->setObjectName(u"galleryPdfViewer"_s);
    // The route carries a loader instead of the bytes, so the twelve pages are drawn only when the
    // loader is run. The loader captures nothing on purpose to a coroutine: captures live in the
    // lambda object, which may be gone before the coroutine ends.
    connect(viewer, &QPushButton::clicked, this, [this] {
        screenRegistry().push(
            this, PdfViewerRoute{sample("Board pack — December", "حزمة المجلس — ديسمبر"),
                                 []() -> QCoro::Task<QByteArray> { co_return sampleBoardPack(12); }});
    });
    column->addWidget(row(host, {viewer}, 10));
    column->addSpacing(Space::lgPlus);
    column->addWidget(surface(new EmptyState(AppIcon::inbox, L10n::t(u"No documents"_s)), 190, host));

    // The asynchronous frame in each of its states.
    section(L10n::t(u"Loading…"_s));
    // The value type is arbitrary. None of these frames is given a value, so the builder has
    // nothing to show and is there to complete the call.
    auto* loading = new AsyncValueWidget;
    loading->setValue(AsyncValue<int>::loading(), [](int) { return new QWidget; });
    auto* failed = new AsyncValueWidget;
    // The error is wrapped directly in an exception pointer without being thrown. The pointer
    // keeps the concrete type, so a connection failure stays distinguishable from the denied
    // access below.
    failed->setValue(AsyncValue<int>::error(std::make_exception_ptr(SocketException("Connection refused"))),
                     [](int) { return new QWidget; });
    auto* states = new QWidget(host);
    auto* stateRow = new QHBoxLayout(states);
    stateRow->setContentsMargins(0, 0, 0, 0);
    stateRow->setSpacing(Space::lg);
    // The stretch factors share the width one to two, as far as the minimum widths allow: 600 left
    // after the gap becomes 200 and 400.
    stateRow->addWidget(surface(loading, 250, states), 1);
    stateRow->addWidget(surface(failed, 250, states), 2);
    column->addWidget(states);
    column->addSpacing(Space::lg);
    auto* denied = new AsyncValueWidget;
    denied->setValue(
        AsyncValue<int>::error(std::make_exception_ptr(AccessDeniedException(sample(
            "This workspace is limited to board members.", "مساحة العمل هذه مقصورة على أعضاء المجلس.")))),
        [](int) { return new QWidget; });
    // This state gets a frame of its own across the full width, 560 high against 250 for the two
    // above.
    column->addWidget(surface(denied, 560, host));

    // Page guide and help.
    section(L10n::t(u"Help & Guide"_s));
    column->addWidget(new GuidePreview(host));
    column->addSpacing(Space::lgPlus);
    // Each key ties a guide step to a widget made earlier in this build. A rebuild makes new
    // widgets and new keys, so the guide does not point into the page that was replaced.
    GuideKey tabsKey, searchKey, filtersKey;
    tabsKey.attach(tabs);
    searchKey.attach(search);
    filtersKey.attach(filters);
    auto* guide = new GuideButton(
        [tabsKey, searchKey, filtersKey] {
            // The steps are made when the button calls this function, which holds its own copies
            // of the keys because the local ones end with the build. The last two steps share
            // their text but point at different places: the search field and the filter bar.
            return QList<GuideStep>{
                {u"Current, Past & Calendar"_s,
                 u"Switch between today's and upcoming meetings, past meetings, and a month calendar view."_s,
                 tabsKey, AppIcon::eventNote},
                {u"Search & filter"_s,
                 u"Search by title, committee or code, and filter the list by workspace or meeting type."_s,
                 searchKey, AppIcon::search},
                {u"Search & filter"_s,
                 u"Search by title, committee or code, and filter the list by workspace or meeting type."_s,
                 filtersKey, AppIcon::tune},
            };
        },
        host);
    QPushButton* hub = KitButton::filled(L10n::t(u"Help & Guide"_s), host, AppIcon::help);
    hub->setObjectName(u"galleryHelpHub"_s);
    connect(hub, &QPushButton::clicked, this, [this] { screenRegistry().push(this, HelpHubRoute{}); });
    QPushButton* tour = KitButton::outlined(L10n::t(u"Start tour"_s), host);
    tour->setObjectName(u"galleryTour"_s);
    connect(tour, &QPushButton::clicked, this, [this] { screenRegistry().push(this, GuidedTourRoute{}); });
    // Shown for the look of a text button; no action is connected to it.
    QPushButton* cancel = KitButton::text(L10n::t(u"Cancel"_s), host);
    column->addWidget(row(host, {guide, hub, tour, cancel}, 10));

    // Every icon glyph.
    section(L10n::t(u"Theme"_s));
    auto* glyphs = new QWidget(host);
    auto* grid = new QGridLayout(glyphs);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(Space::xlPlus);
    grid->setVerticalSpacing(Space::lgPlus);
    constexpr int kPerRow = 12;
    // Walks the enum by number from `search` to `link`, both included, so the glyphs between them
    // must have consecutive values. A glyph declared outside that range does not appear until the
    // bounds are moved. With 12 in a row, index 25 lands in row 2, column 1, counted from 0.
    for (int glyph = int(AppIcon::search); glyph <= int(AppIcon::link); ++glyph) {
        const int index = glyph - int(AppIcon::search);
        grid->addWidget(
            new AppIconView(
                AppIcon::Glyph(glyph), IconSize::large, [] { return KitPalette::current().title; }, glyphs),
            index / kPerRow, index % kPerRow);
    }
    // Column 12 lies just past the last icon column and stays empty. It takes the spare width, so
    // the icons keep their spacing instead of spreading out.
    grid->setColumnStretch(kPerRow, 1);
    column->addWidget(glyphs);
    // Takes any height left when the view is taller than the content, so the sections stay at the
    // top.
    column->addStretch(1);
    return content;
}

} // namespace quorvel
