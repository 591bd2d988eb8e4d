#pragma once

#include "core/widgets/page_scaffold.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class QAbstractButton;
class QPlainTextEdit;
class QStackedWidget;

namespace quorvel {

class AppChoiceChips;
class AppIconView;
class Clock;
class KitText;
class ProgressSpinner;
class ProviderScope;
class SecureStore;
class TapCard;

// The support page of the diagnostics log: the lines as they come, newest first, narrowed to one area
// by a row of chips, with copy, save and clear in the title bar. While the organisation turns it on, a
// panel above the chips holds the legacy local recorder's switches and a probe that tells whether the
// organisation's server reaches its AI service. The probe runs once after the page first shows and
// again on "Re-check", whether or not the panel is shown.
class DiagnosticsScreen : public PageScaffold {
    Q_OBJECT
public:
    // The feature switch that shows the recording panel.
    static constexpr const char* kRecordingPanelSwitch = "diag.recordMeetings";

    // `clock` (the system clock when null) names saved files.
    explicit DiagnosticsScreen(ProviderScope& scope, const Clock* clock = nullptr, QWidget* parent = nullptr);

    QString filter() const { return _filter; }
    bool checking() const { return _checking; }
    std::optional<bool> reachable() const { return _reachable; }
    // The status line as shown (the prompt to re-check while there is no message).
    QString statusText() const;
    // The lines the list shows, in order.
    QStringList shownLines() const { return _shown; }

    void chooseFilter(const QString& filter);
    void copyAll();
    void saveToFile();
    void clearLog();
    void recheck();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _recordingPanel();
    void _setRecording(bool on);
    void _chooseLanguage(const QString& language);
    void _setExpanded(bool expanded);
    void _scheduleRebuild();
    void _rebuild();
    void _showStatus();
    void _finishProbe(bool reachable, const QString& message);
    static QCoro::Task<> _runProbe(QPointer<DiagnosticsScreen> page, QString server,
                                   std::shared_ptr<SecureStore> store);
    static QCoro::Task<> _runSave(QString fileName, QByteArray bytes);

    ProviderScope& _scope;
    const Clock* _clock;
    QString _filter;
    bool _checking = false;
    std::optional<bool> _reachable;
    QString _statusMessage;
    QStringList _shown;
    bool _rebuildPending = false;
    bool _probedOnce = false;

    QWidget* _panel;
    TapCard* _panelHeader;
    AppIconView* _chevron;
    QWidget* _panelBody;
    QAbstractButton* _recordSwitch;
    AppIconView* _statusIcon;
    ProgressSpinner* _statusSpinner;
    KitText* _statusLine;
    QAbstractButton* _recheck;
    AppChoiceChips* _languages;
    AppChoiceChips* _filters;
    QStackedWidget* _listOrEmpty;
    QPlainTextEdit* _list;
};

} // namespace quorvel
