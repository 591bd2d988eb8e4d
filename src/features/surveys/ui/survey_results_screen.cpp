/*
 * Shows one survey's results and starts their exports. The constructor builds the lasting frame
 * and then watches the results provider; each value it delivers goes through _show to the body
 * widget, with _build as the maker of the content. _build puts the summary card above either an
 * empty state or one card per question. Reloading works by invalidating the provider, not by
 * changing cards in place. Exports run beside this path and need only the survey id, the opening
 * title and the repository.
 */
#include "features/surveys/ui/survey_results_screen.h"

#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/theme/app_metrics.h"
#include "core/util/async.h"
#include "core/util/open_file.h"
#include "core/widgets/app_card_title.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_list_card.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/content_width_limiter.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_scroll_area.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/page_scaffold.h"
#include "core/widgets/reload_key.h"
#include "core/widgets/text_style.h"
#include "features/surveys/survey_figures.h"
#include "features/surveys/surveys_providers.h"
#include "features/surveys/ui/survey_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kBarHeight = 8;
constexpr int kMenuEntryHeight = 48;
constexpr std::chrono::seconds kGeneratingShownFor{2};

// Hands out a function instead of a colour, so the palette is looked up each time the function
// runs and not once when the text is created.
KitText::ColorFn accentColor()
{
    return [] { return KitPalette::current().primary; };
}

// The layout belongs to w. Margins start at zero so that nested columns add no insets of their
// own; a caller that wants some sets them afterwards, as _build does.
QVBoxLayout* columnOf(QWidget* w, int spacing = 8)
{
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// One figure of the summary: a large number over its caption.
QWidget* figure(const QString& value, const QString& caption, const QString& objectName)
{
    auto* w = new QWidget;
    QVBoxLayout* lines = columnOf(w, 2);
    auto* number = new KitText(value, TextStyle::displayBold, accentColor());
    number->setObjectName(objectName);
    lines->addWidget(number);
    lines->addWidget(new KitText(caption, TextStyle::caption, KitPalette::currentMuted));
    return w;
}

// A label with its bar: the count line at the end is the same in every language.
QWidget* bar(const QString& label, qint64 count, qint64 total)
{
    auto* w = new QWidget;
    w->setObjectName(u"surveyResultBar"_s);
    QVBoxLayout* lines = columnOf(w, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(new KitText(label, TextStyle::body, KitPalette::currentTitle), 1);
    auto* line = new KitText(survey_figures::countLine(count, total), TextStyle::labelSemibold,
                             KitPalette::currentMuted);
    line->setObjectName(u"surveyCountLine"_s);
    // Figures read "3 · 60%" in both languages.
    line->setLayoutDirection(Qt::LeftToRight);
    top->addWidget(line);
    // The row's widgets have no parent until now; adding the row to the column gives them to w.
    lines->addLayout(top);
    // The bar stops at full while the count line keeps the real share: 7 of 5 reads 140% beside a
    // full bar.
    auto* fill = new SurveyBar(survey_figures::fill(count, total), kBarHeight);
    fill->setObjectName(u"surveyResultFill"_s);
    lines->addWidget(fill);
    return w;
}

QWidget* comments(const QStringList& texts)
{
    auto* w = new QWidget;
    QVBoxLayout* lines = columnOf(w, 6);
    const KitPalette& p = KitPalette::current();
    for (const QString& text : texts) {
        auto* box = new QWidget;
        box->setObjectName(u"surveyComment"_s);
        box->setAttribute(Qt::WA_StyledBackground);
        // The name selector keeps the frame on the box itself; a bare rule would reach the text
        // inside as well. HexArgb writes the alpha channel, which plain name() leaves out.
        box->setStyleSheet(
            u"#surveyComment { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
                KitPalette::tint(p.primary, 0.05).name(QColor::HexArgb), p.outline.name()));
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(Space::mdPlus, Space::md, Space::mdPlus, Space::md);
        inside->addWidget(new KitText(text, TextStyle::body, KitPalette::currentTitle));
        lines->addWidget(box);
    }
    return w;
}

} // namespace

SurveyResultsScreen::SurveyResultsScreen(ProviderScope& scope, QString surveyId, QString title,
                                         QWidget* parent)
    : QWidget(parent)
    , _scope(scope)
    , _surveyId(std::move(surveyId))
    , _title(std::move(title))
{
    ReloadKey::install(this, [this] { refresh(); });
    setObjectName(u"surveyResultsScreen"_s);
    _exportButton = new KitIconButton;
    _exportButton->setObjectName(u"surveyExport"_s);
    _exportButton->setIcon(AppIcon::icon(AppIcon::download, [] { return KitPalette::current().title; }));
    _exportButton->setToolTip(L10n::t(u"Export"_s));
    // The button has no action of its own, so a click opens the menu at once.
    _exportButton->setPopupMode(QToolButton::InstantPopup);
    // The button is made the menu's parent here because setMenu does not take ownership.
    _menu = new QMenu(_exportButton);
    _menu->setObjectName(u"surveyExportMenu"_s);
    _menu->setStyleSheet(u"QMenu::item { min-height: %1px; padding: 0 16px; }"_s.arg(kMenuEntryHeight));
    QAction* pdf =
        _menu->addAction(AppIcon::icon(AppIcon::description, [] { return KitPalette::current().title; }),
                         L10n::t(u"Export PDF"_s));
    pdf->setObjectName(u"exportPdf"_s);
    // With this as the context object, the connection ends when the screen is destroyed.
    connect(pdf, &QAction::triggered, this, [this] { exportAs(u"pdf"_s); });
    QAction* csv =
        _menu->addAction(AppIcon::icon(AppIcon::checklist, [] { return KitPalette::current().title; }),
                         L10n::t(u"Export CSV"_s));
    csv->setObjectName(u"exportCsv"_s);
    connect(csv, &QAction::triggered, this, [this] { exportAs(u"csv"_s); });
    _exportButton->setMenu(_menu);

    _body = new AsyncValueWidget;
    _body->setObjectName(u"surveyResultsBody"_s);
    // Retry invalidates the same provider as refresh() but does not mark the body first. The new
    // value arrives through the watch below.
    _body->setOnRetry([this] { _scope.invalidate(surveyResultsProvider(_surveyId)); });
    auto* page = new PageScaffold(_title, new ContentWidthLimiter(_body, ContentWidthLimiter::kPageMaxWidth),
                                  {_exportButton}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    // The watch comes last because _show passes values to _body, which must exist by then.
    scope.watch(this, surveyResultsProvider(_surveyId), &SurveyResultsScreen::_show);
}

void SurveyResultsScreen::_show(const AsyncValue<SurveyResults>& value)
{
    _body->setValue(value, [this](const SurveyResults& r) { return _build(r); });
}

// Each call builds a new tree, and no member keeps a pointer into it, so cards need no updating
// code.
QWidget* SurveyResultsScreen::_build(const SurveyResults& results)
{
    auto* scroll = new KitScrollArea;
    auto* content = new QWidget;
    QVBoxLayout* list = columnOf(content, 0);
    list->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    scroll->setContent(content);
    list->addWidget(_summary(results));
    // This test comes before the one for questions: a survey with neither responses nor questions
    // says that nobody has responded.
    if (results.respondentCount == 0) {
        auto* empty = new EmptyState(AppIcon::inbox, L10n::t(u"No responses have been submitted yet."_s));
        empty->setObjectName(u"surveyResultsEmpty"_s);
        list->addSpacing(Space::section);
        list->addWidget(empty);
    } else if (results.questions.isEmpty()) {
        auto* empty = new EmptyState(AppIcon::ballot, L10n::t(u"This survey has no answerable questions."_s));
        empty->setObjectName(u"surveyResultsEmpty"_s);
        list->addSpacing(Space::section);
        list->addWidget(empty);
    } else {
        for (const SurveyQuestionResult& q : results.questions)
            list->addWidget(_questionCard(q));
    }
    // The stretch takes up spare height, so a short page keeps its cards at the top.
    list->addStretch(1);
    return scroll;
}

QWidget* SurveyResultsScreen::_summary(const SurveyResults& results)
{
    auto* content = new QWidget;
    QVBoxLayout* lines = columnOf(content, 12);
    auto* head = new QHBoxLayout;
    head->setSpacing(Space::mdPlus);
    head->addWidget(new AppIconView(AppIcon::ballot, IconSize::toolbar, accentColor()), 0, Qt::AlignTop);
    // The title from the results wins; the one the screen was opened with fills in when that is
    // empty.
    head->addWidget(new AppCardTitle(results.title.isEmpty() ? _title : results.title), 1);
    lines->addLayout(head);
    // 3 respondents of 4 recipients give 75%, and the bar below is filled to 0.75. With no
    // recipients there is no rate: the figure shows a dash and the bar is left out.
    const std::optional<qint64> rate =
        survey_figures::responseRate(results.respondentCount, results.recipientCount);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(Space::lg);
    figures->addWidget(
        figure(QString::number(results.respondentCount), L10n::t(u"Responses"_s), u"surveyRespondents"_s), 1);
    figures->addWidget(
        figure(QString::number(results.recipientCount), L10n::t(u"Recipients"_s), u"surveyRecipients"_s), 1);
    figures->addWidget(figure(rate ? QString::number(*rate) + u'%' : u"\u2014"_s, L10n::t(u"Response rate"_s),
                              u"surveyRate"_s),
                       1);
    lines->addLayout(figures);
    if (rate) {
        auto* rateBar = new SurveyBar(double(*rate) / 100.0, kBarHeight);
        rateBar->setObjectName(u"surveyRateBar"_s);
        lines->addWidget(rateBar);
    }
    auto* card = new AppListCard(content);
    card->setObjectName(u"surveySummary"_s);
    return card;
}

// The heading and the number of answers appear for every type. The type then picks the body, and
// one that matches no branch leaves the card with its heading alone.
QWidget* SurveyResultsScreen::_questionCard(const SurveyQuestionResult& q)
{
    auto* content = new QWidget;
    QVBoxLayout* lines = columnOf(content, 10);
    auto* heading = new QWidget;
    QVBoxLayout* headingLines = columnOf(heading, 2);
    headingLines->addWidget(new KitText(q.question.isEmpty() ? L10n::t(u"Question"_s) : q.question,
                                        TextStyle::bodyLargeBold, KitPalette::currentTitle));
    headingLines->addWidget(new KitText(L10n::f(u"{0} answered"_s, {q.answerCount}), TextStyle::caption,
                                        KitPalette::currentMuted));
    lines->addWidget(heading);
    if (q.type == u"multiple-choice"_s) {
        // Shares are measured per respondent, not per tick: with 4 answers, choices ticked 3 and 2
        // times read 75% and 50%, so a question's shares can add up to more than 100%. The floor
        // of 1 keeps the divisor above zero.
        const qint64 total = std::max<qint64>(q.answerCount, 1);
        for (const SurveyChoiceCount& c : q.choices)
            lines->addWidget(bar(c.label, c.count, total));
        if (!q.comments.isEmpty()) {
            lines->addWidget(
                new KitText(L10n::t(u"Comments"_s), TextStyle::labelBold, KitPalette::currentMuted));
            lines->addWidget(comments(q.comments));
        }
    } else if (q.type == u"rating-matrix"_s) {
        for (const SurveyMatrixRow& row : q.matrix) {
            lines->addWidget(new KitText(row.row, TextStyle::bodyBold, KitPalette::currentTitle));
            // The counts are gathered first because the row's total is needed before its first bar
            // can be made.
            QList<qint64> counts;
            for (const SurveyChoiceCount& c : row.counts)
                counts.append(c.count);
            // Each row is measured against its own sum, not against answerCount. Counts of 1, 3
            // and 4 make a total of 8 and read 13%, 38% and 50%; rounding each share by itself
            // lets them add up to 101.
            const qint64 total = survey_figures::rowTotal(counts);
            for (const SurveyChoiceCount& c : row.counts)
                lines->addWidget(bar(c.label, c.count, total));
        }
    } else if (q.type == u"comment-box"_s) {
        if (q.comments.isEmpty()) {
            auto* none = new KitText(L10n::t(u"No comments."_s), TextStyle::body, KitPalette::currentMuted);
            QFont italic = none->font();
            italic.setItalic(true);
            none->setFont(italic);
            lines->addWidget(none);
        } else {
            lines->addWidget(comments(q.comments));
        }
    }
    return new AppListCard(content);
}

void SurveyResultsScreen::exportAs(const QString& format)
{
    // Each choice starts its own download: nothing holds a second export back.
    spawn(_export(format));
}

// Takes the format by value because exportAs holds only a reference, which may be gone while the
// download is awaited. After the first co_await no member of the screen is used; keep it so, since
// the page can be closed before the file arrives.
QCoro::Task<> SurveyResultsScreen::_export(QString format)
{
    BottomMessageStyle shortly;
    shortly.showFor = kGeneratingShownFor;
    // Shown before the first wait, so the choice is acknowledged at once. Any format other than
    // "pdf" gets the CSV text.
    rootScaffoldMessengerKey.showMessage(
        format == u"pdf"_s ? L10n::t(u"Generating branded PDF…"_s) : L10n::t(u"Generating CSV…"_s), shortly);
    // The local shared_ptr holds the repository until the download is over.
    const std::shared_ptr<SurveysRepository> repository = _scope.read(surveysRepositoryProvider);
    // Uses the title the screen was opened with, so an export does not depend on the results
    // having loaded. "Team mood" and "pdf" give "Team mood-results.pdf".
    const QString name = survey_figures::exportFileName(_title, format);
    // Covers the download as well as saving and opening, so a failure in either ends in the same
    // message. The task is spawned and exportAs does not wait for it, so errors have to be
    // reported here.
    try {
        const QByteArray bytes = co_await repository->exportResults(_surveyId, format);
        co_await saveAndOpen(name, bytes);
    } catch (...) {
        rootScaffoldMessengerKey.showMessage(
            L10n::f(u"Export failed: {0}"_s, {userErrorMessage(std::current_exception())}));
    }
}

void SurveyResultsScreen::refresh()
{
    // The mark is set before the provider is invalidated, so the body already knows of the refresh
    // when the reload begins.
    _body->markRefresh();
    _scope.invalidate(surveyResultsProvider(_surveyId));
}

} // namespace quorvel
