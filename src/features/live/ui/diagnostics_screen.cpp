/*
 * Shows the app's event log under a filter, the legacy recorder's settings and the outcome of a
 * probe of the AI service. A change of the log or the filter ends in _rebuild, while a probe runs
 * from recheck through _runProbe to _finishProbe and is displayed by _showStatus. _rebuildPending
 * keeps a burst of log changes from queueing more than one redraw, and _checking keeps probes from
 * overlapping. The log and the recorder's settings are shared instances, so changes made here
 * reach beyond the page.
 */
#include "features/live/ui/diagnostics_screen.h"

#include "core/config/api_base_url_provider.h"
#include "core/diag/diag_log.h"
#include "core/diag/legacy_recorder_settings.h"
#include "core/errors/user_error_message.h"
#include "core/l10n/l10n.h"
#include "core/state/provider_scope.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_provider.h"
#include "core/theme/app_metrics.h"
#include "core/theme/app_theme.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "core/util/open_file.h"
#include "core/widgets/app_bar_button.h"
#include "core/widgets/app_choice_chip.h"
#include "core/widgets/app_filter_bar.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/bottom_message_host.h"
#include "core/widgets/kit_icon_button.h"
#include "core/widgets/kit_palette.h"
#include "core/widgets/kit_text.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/tap_card.h"
#include "core/widgets/text_style.h"
#include "core/widgets/toggle_switch.h"
#include "features/live/ai_service_info.h"
#include "features/live/diagnostics_page.h"
#include "session/settings_providers.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Shared by the spinner and the icon, which take turns in one place, so the text beside them does
// not shift when they swap.
constexpr int kStatusIconSize = 20;
constexpr KitText::Style kLogStyle = TextStyle::footnote;

// A hairline across the page in the outline colour of the appearance in use.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(Size::divider); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is asked for at each paint, so a repaint after a change of appearance uses
        // the new one.
        QPainter(this).fillRect(rect(), KitPalette::tint(KitPalette::current().outline, 0.45));
    }
};

// The title bar's actions, in this order: save, copy, clear.
QList<QWidget*> titleActions()
{
    // The object names are a contract with the constructor, which finds the buttons by them to
    // connect their clicks; a name changed here must be changed there too.
    return {appBarButton(u"diagnosticsSave"_s, AppIcon::save, L10n::t(u"Save log to file"_s)),
            appBarButton(u"diagnosticsCopy"_s, AppIcon::copy, L10n::t(u"Copy all"_s)),
            appBarButton(u"diagnosticsClear"_s, AppIcon::deleteOutline, L10n::t(u"Clear"_s))};
}

// Reads the sign-in token for the probe; none is an empty text.
QCoro::Task<QString> readSignInToken(std::shared_ptr<SecureStore> store)
{
    // `store` is a parameter by value, so the coroutine's frame keeps the store alive until the
    // token has been read.
    const std::optional<QString> token = co_await store->readToken();
    co_return token.value_or(QString());
}

} // namespace

// The title bar's buttons are made while the base class is being constructed, before this class
// has members to hold them, which is why the body looks them up by name. Without a clock the
// system's is used; a given one is kept as a bare pointer and must outlive the screen.
DiagnosticsScreen::DiagnosticsScreen(ProviderScope& scope, const Clock* clock, QWidget* parent)
    : PageScaffold(L10n::t(u"Diagnostics"_s), new QWidget, titleActions(), parent)
    , _scope(scope)
    , _clock(clock ? clock : &Clock::system())
    , _filter(diagnostics_page::kAllFilter)
{
    setObjectName(u"diagnosticsScreen"_s);

    // The title bar's actions.
    connect(findChild<KitIconButton*>(u"diagnosticsSave"_s), &QAbstractButton::clicked, this,
            &DiagnosticsScreen::saveToFile);
    connect(findChild<KitIconButton*>(u"diagnosticsCopy"_s), &QAbstractButton::clicked, this,
            &DiagnosticsScreen::copyAll);
    connect(findChild<KitIconButton*>(u"diagnosticsClear"_s), &QAbstractButton::clicked, this,
            &DiagnosticsScreen::clearLog);

    auto* column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Also sets the members that _showStatus writes to, so it has to run before the first call of
    // that method below.
    _panel = _recordingPanel();
    column->addWidget(_panel);

    _filters = new AppChoiceChips(
        diagnostics_page::kFilters, _filter, [this](const QString& value) { chooseFilter(value); },
        u"diagnosticsFilter_"_s);
    _filters->setObjectName(u"diagnosticsFilters"_s);
    auto* filterBar = new AppFilterBar({_filters}, 52, body());
    filterBar->setContentsMargins(Space::xl - Space::xs, 0, Space::xl - Space::xs, 0);
    column->addWidget(filterBar);
    column->addWidget(new Divider(body()));

    _listOrEmpty = new QStackedWidget(body());
    auto* empty = new KitText(L10n::t(u"No events yet — open a live meeting."_s), TextStyle::body,
                              KitPalette::currentMuted, _listOrEmpty);
    empty->setObjectName(u"diagnosticsEmpty"_s);
    empty->setAlignment(Qt::AlignHCenter);
    auto* emptyHolder = new QWidget(_listOrEmpty);
    auto* emptyColumn = new QVBoxLayout(emptyHolder);
    emptyColumn->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(empty);
    emptyColumn->addStretch(1);
    _list = new QPlainTextEdit(_listOrEmpty);
    _list->setObjectName(u"diagnosticsLines"_s);
    _list->setReadOnly(true);
    // Comes after setReadOnly, which sets interaction flags of its own and would otherwise undo
    // the selection by keyboard.
    _list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setFont(KitText::fontFor(QFontDatabase::systemFont(QFontDatabase::FixedFont), kLogStyle));
    _list->setAccessibleName(L10n::t(u"Diagnostics"_s));
    _list->setContentsMargins(Space::xl, Space::md, Space::xl, Space::md);
    _list->document()->setDocumentMargin(Space::xl - 4);
    // The order fixes the page numbers that _rebuild switches between: 0 for the notice, 1 for the
    // lines.
    _listOrEmpty->addWidget(emptyHolder);
    _listOrEmpty->addWidget(_list);
    column->addWidget(_listOrEmpty, 1);

    connect(&DiagLog::instance(), &DiagLog::changed, this, &DiagnosticsScreen::_scheduleRebuild);
    // The first fill is made directly and not through the timer, so lines logged before the page
    // opened are in place when it appears.
    _rebuild();
    _showStatus();

    // The feature switch shows or hides the whole panel, including while the page is open. The
    // callback uses _panel and can therefore be registered only after the panel is built.
    scope.watch(this, mobileFeatureProvider(QString::fromLatin1(kRecordingPanelSwitch)),
                [this](bool on) { _panel->setVisible(on); });
}

// Builds the recorder's section and returns it, leaving in members the widgets that later calls
// update. The settings are read once, for the starting state of the switch, the language and the
// section itself; after that the widgets write to the settings, not the other way round.
QWidget* DiagnosticsScreen::_recordingPanel()
{
    auto* panel = new QWidget(body());
    panel->setObjectName(u"diagnosticsRecordingPanel"_s);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const LegacyRecorderSettings& settings = LegacyRecorderSettings::instance();

    // The section's header: a tap opens or closes it.
    const QString title = L10n::t(u"Record meetings (experimental)"_s);
    _panelHeader = new TapCard(TapCard::Look::row, panel);
    _panelHeader->setObjectName(u"diagnosticsRecordingHeader"_s);
    // The title seen on the card is the KitText added below; the button's own text serves as its
    // name for assistive tools.
    _panelHeader->setText(title);
    _panelHeader->setCheckable(true);
    auto* header = new QHBoxLayout(_panelHeader);
    header->setContentsMargins(Space::xl, Space::mdPlus, Space::xl, Space::mdPlus);
    header->setSpacing(Space::lgPlus);
    // Colours are handed over as functions rather than values, here and below, so that the widget
    // can ask again when the appearance changes.
    header->addWidget(new AppIconView(
                          AppIcon::record, IconSize::toolbar,
                          [] { return QColor::fromRgba(KitPalette::kRed); }, _panelHeader),
                      0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    texts->addWidget(new KitText(
        title, TextStyle::bodyLargeSemibold, [] { return KitPalette::current().title; }, _panelHeader));
    texts->addWidget(
        new KitText(L10n::t(u"Legacy fallback that records THIS device's mic. Leave OFF when the "
                            "server records the meeting (the \"Transcribing\" indicator is "
                            "showing) — two recordings hurt quality."_s),
                    TextStyle::caption, KitPalette::currentMuted, _panelHeader));
    header->addLayout(texts, 1);
    _chevron =
        new AppIconView(AppIcon::expandMore, IconSize::toolbar, KitPalette::currentMuted, _panelHeader);
    header->addWidget(_chevron, 0, Qt::AlignVCenter);
    column->addWidget(_panelHeader);

    _panelBody = new QWidget(panel);
    _panelBody->setObjectName(u"diagnosticsRecordingBody"_s);
    auto* content = new QVBoxLayout(_panelBody);
    content->setContentsMargins(Space::xl, Space::xs, Space::xl, Space::lgPlus);
    content->setSpacing(Space::lg);

    // The recorder's switch.
    auto* switchRow = new QHBoxLayout;
    const QString enableLabel = L10n::t(u"Enable recording"_s);
    switchRow->addWidget(
        new KitText(
            enableLabel, TextStyle::body, [] { return KitPalette::current().title; }, _panelBody),
        1, Qt::AlignVCenter);
    auto* toggle = new ToggleSwitch(_panelBody);
    toggle->setObjectName(u"diagnosticsRecordSwitch"_s);
    toggle->setAccessibleName(enableLabel);
    // Set before the signal is connected, so that showing the stored value does not count as a
    // change by the user.
    toggle->setChecked(settings.recordMeetingsEnabled);
    connect(toggle, &QAbstractButton::toggled, this, &DiagnosticsScreen::_setRecording);
    _recordSwitch = toggle;
    switchRow->addWidget(toggle, 0, Qt::AlignVCenter);
    content->addLayout(switchRow);

    // How the last probe of the AI service ended.
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(Space::mdPlus);
    // Spinner and icon both sit at the start of the row; _showStatus makes exactly one of them
    // visible.
    _statusSpinner = new ProgressSpinner(kStatusIconSize, _panelBody);
    _statusSpinner->setObjectName(u"diagnosticsChecking"_s);
    _statusIcon = new AppIconView(AppIcon::help, kStatusIconSize, KitPalette::currentMuted, _panelBody);
    _statusIcon->setObjectName(u"diagnosticsStatusIcon"_s);
    // Created without text; the constructor's call of _showStatus fills it in once the panel is
    // complete.
    _statusLine = new KitText({}, TextStyle::label, KitPalette::currentMuted, _panelBody);
    _statusLine->setObjectName(u"diagnosticsStatus"_s);
    auto* recheck = new KitIconButton(_panelBody);
    recheck->setObjectName(u"diagnosticsRecheck"_s);
    recheck->setIcon(AppIcon::icon(AppIcon::refresh, [] { return KitPalette::current().primary; }));
    recheck->setIconSize(QSize(IconSize::toolbar, IconSize::toolbar));
    recheck->setToolTip(L10n::t(u"Re-check"_s));
    connect(recheck, &QAbstractButton::clicked, this, &DiagnosticsScreen::recheck);
    _recheck = recheck;
    statusRow->addWidget(_statusSpinner, 0, Qt::AlignVCenter);
    statusRow->addWidget(_statusIcon, 0, Qt::AlignVCenter);
    statusRow->addWidget(_statusLine, 1, Qt::AlignVCenter);
    statusRow->addWidget(recheck, 0, Qt::AlignVCenter);
    content->addLayout(statusRow);

    // The recording language; the chips show the codes as they are.
    auto* languageRow = new QHBoxLayout;
    languageRow->setSpacing(Space::lg);
    languageRow->addWidget(
        new KitText(
            L10n::t(u"Language"_s), TextStyle::body, [] { return KitPalette::current().title; }, _panelBody),
        0, Qt::AlignVCenter);
    _languages = new AppChoiceChips(
        LegacyRecorderSettings::kRecordingLanguages, settings.recordingLanguage,
        [this](const QString& language) { _chooseLanguage(language); }, u"diagnosticsLanguage_"_s,
        _panelBody);
    languageRow->addWidget(_languages, 1, Qt::AlignVCenter);
    content->addLayout(languageRow);

    content->addWidget(
        new KitText(L10n::t(u"Recordings upload through your sign-in server — no separate AI "
                            "address needed. Watch the \"record\" filter below during a meeting."_s),
                    TextStyle::caption, KitPalette::currentMuted, _panelBody));
    column->addWidget(_panelBody);
    column->addWidget(new Divider(panel));

    connect(_panelHeader, &QAbstractButton::toggled, this, &DiagnosticsScreen::_setExpanded);
    // The section starts open when recording is on. Opening or closing it later leaves the
    // recording setting alone.
    _panelHeader->setChecked(settings.recordMeetingsEnabled);
    // setChecked emits toggled only when the state changes, so with recording off the slot would
    // not run and the body would stay visible. The direct call covers that case; with recording on
    // it merely repeats the same result.
    _setExpanded(settings.recordMeetingsEnabled);
    return panel;
}

void DiagnosticsScreen::_setExpanded(bool expanded)
{
    _panelBody->setVisible(expanded);
    _chevron->setGlyph(expanded ? AppIcon::expandLess : AppIcon::expandMore);
}

void DiagnosticsScreen::_setRecording(bool on)
{
    // The switch already shows its new state when toggled arrives, so only the setting is left to
    // write.
    LegacyRecorderSettings::instance().recordMeetingsEnabled = on;
}

void DiagnosticsScreen::_chooseLanguage(const QString& language)
{
    // Stores the choice first, then moves the chips' selection to it, so that both name the same
    // language.
    LegacyRecorderSettings::instance().recordingLanguage = language;
    _languages->setSelected(language);
}

void DiagnosticsScreen::chooseFilter(const QString& filter)
{
    // Must be stored before _rebuild, which picks the lines by _filter. The redraw is immediate
    // here, since a tap on a chip comes singly and not in bursts.
    _filter = filter;
    _filters->setSelected(filter);
    _rebuild();
}

void DiagnosticsScreen::_scheduleRebuild()
{
    // A burst of lines (a meeting joining) redraws the list once.
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    // A zero timer fires once control is back in the event loop: ten lines logged in one go lead
    // to one rebuild that sees all ten. With `this` as its context, the timer does not call a page
    // that has been destroyed.
    QTimer::singleShot(0, this, &DiagnosticsScreen::_rebuild);
}

void DiagnosticsScreen::_rebuild()
{
    // Cleared at the start, so that a later line can queue the next redraw. A direct call from
    // chooseFilter clears it too; a timer still waiting then just rebuilds once more.
    _rebuildPending = false;
    _shown = diagnostics_page::linesFor(DiagLog::instance().linesNewestFirst(), _filter);
    if (_shown.isEmpty()) {
        // Reached with an empty log and also when the filter matches no line. The old lines are
        // removed, not merely covered by the notice.
        _list->clear();
        _listOrEmpty->setCurrentIndex(0);
        return;
    }
    // Lines are joined newest first, the order in which the log hands them over for filtering.
    _list->setPlainText(_shown.join(u'\n'));
    _listOrEmpty->setCurrentIndex(1);
}

void DiagnosticsScreen::copyAll()
{
    // Every line whatever the filter; the log masks secrets before it keeps a line.
    const DiagLog& log = DiagLog::instance();
    QGuiApplication::clipboard()->setText(log.dump());
    rootScaffoldMessengerKey.showMessage(L10n::f(u"Copied {0} lines"_s, {qlonglong(log.size())}));
}

void DiagnosticsScreen::saveToFile()
{
    // The name is made from local time, so it agrees with the user's own clock, and from _clock,
    // so a clock given to the constructor decides it.
    const QString name = diagnostics_page::saveFileName(_clock->now().toLocalTime());
    // The log is dumped at the tap, whatever the filter: lines that arrive while the file is being
    // written are not part of it.
    spawn(_runSave(name, DiagLog::instance().dump().toUtf8()));
}

// Takes name and bytes by value, as the coroutine may go on after saveToFile has returned. It uses
// no member of the page.
QCoro::Task<> DiagnosticsScreen::_runSave(QString fileName, QByteArray bytes)
{
    try {
        co_await saveAndOpen(fileName, bytes);
    } catch (...) {
        // The task is spawned and nobody awaits its result, so a failure has to be turned into a
        // message here for the user to learn of it.
        rootScaffoldMessengerKey.showMessage(userErrorMessage(std::current_exception()));
    }
}

void DiagnosticsScreen::clearLog()
{
    // The list is not touched here; the page relies on the log's changed signal, as it does for
    // new lines.
    DiagLog::instance().clear();
}

void DiagnosticsScreen::showEvent(QShowEvent* event)
{
    PageScaffold::showEvent(event);
    // Qt sends a show event each time the page becomes visible again. Only the first one starts a
    // probe; after that the refresh button does.
    if (_probedOnce)
        return;
    // Set before the timer is started, so a second show event that arrives before it fires does
    // not queue another probe.
    _probedOnce = true;
    // After the first frame, so that the page shows before the network is asked.
    QTimer::singleShot(0, this, &DiagnosticsScreen::recheck);
}

void DiagnosticsScreen::recheck()
{
    // The button is disabled during a probe, but the timer from showEvent also calls this method,
    // so the flag is what keeps two probes from running at once.
    if (_checking)
        return;
    _checking = true;
    // Forgets the previous outcome, so that its icon and colour do not stand beside the text about
    // checking.
    _reachable.reset();
    _statusMessage = L10n::t(u"Checking the AI service…"_s);
    _showStatus();
    // Address and store are read for each probe, so a re-check uses the values of that moment.
    // They are passed by value, and the coroutine needs no access to _scope once it is suspended.
    spawn(_runProbe(this, _scope.read(apiBaseUrlProvider), _scope.read(secureStoreProvider)));
}

// Reaches the page only through the QPointer, which turns null when the page is destroyed. Nothing
// of the page may be used after the await without asking it first.
QCoro::Task<> DiagnosticsScreen::_runProbe(QPointer<DiagnosticsScreen> page, QString server,
                                           std::shared_ptr<SecureStore> store)
{
    // The lambda is a plain function that passes `store` on to a coroutine taking it by value.
    // Were the lambda itself a coroutine, its captures would live in the lambda object and not in
    // the coroutine's frame.
    std::function<QCoro::Task<QString>()> readToken = [store] { return readSignInToken(store); };
    const AiServiceInfo info = co_await fetchAiServiceInfo(server, readToken);
    // A probe that ends after the page closed changes nothing.
    if (!page)
        co_return;
    const diagnostics_page::ProbeOutcome outcome = diagnostics_page::probeOutcome(info);
    page->_finishProbe(outcome.reachable, outcome.message);
}

void DiagnosticsScreen::_finishProbe(bool reachable, const QString& message)
{
    // All three members are set before _showStatus reads them; were _checking still true, the
    // spinner would stay and the button remain disabled.
    _checking = false;
    _reachable = reachable;
    _statusMessage = message;
    _showStatus();
}

QString DiagnosticsScreen::statusText() const
{
    // The message is empty until the first check starts; from then on it holds either the checking
    // text or the last outcome.
    return _statusMessage.isEmpty() ? L10n::t(u"Tap refresh to check the AI service."_s) : _statusMessage;
}

void DiagnosticsScreen::_showStatus()
{
    _statusSpinner->setVisible(_checking);
    _statusIcon->setVisible(!_checking);
    std::function<QColor()> tone = KitPalette::currentMuted;
    AppIcon::Glyph glyph = AppIcon::help;
    // There are three cases: an empty _reachable equals neither true nor false, so before the
    // first outcome and during a check the help glyph and the muted colour stay.
    if (_reachable == true) {
        tone = &KitPalette::success;
        glyph = AppIcon::checkCircle;
    } else if (_reachable == false) {
        tone = [] { return KitPalette::current().danger; };
        glyph = AppIcon::error;
    }
    _statusIcon->setGlyph(glyph);
    _statusIcon->setColor(tone);
    _statusLine->setColor(_checking ? std::function<QColor()>(KitPalette::currentMuted) : tone);
    _statusLine->setText(statusText());
    _recheck->setEnabled(!_checking);
}

} // namespace quorvel
