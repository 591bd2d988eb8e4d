#pragma once

#include "core/widgets/app_glyph.h"
#include "features/live/meeting_transcript.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QListView;
class QStackedWidget;
class QToolButton;

namespace quorvel {

class AppIconView;
class AppSearchField;
class KitIconButton;
class KitText;
class ProviderScope;
class TranscriptTurnDelegate;
class TranscriptTurnModel;

// The transcript of a meeting that has ended: the server's segments read as speaker turns with their
// start times, and a search that keeps the turns containing it and marks where. Loaded when the page
// opens and again on Refresh; nothing is kept between loads but the search text.
class MeetingTranscriptScreen : public QWidget {
    Q_OBJECT
public:
    MeetingTranscriptScreen(ProviderScope& scope, QString meetingId, QString meetingTitle,
                            QWidget* parent = nullptr);

    const QString& meetingId() const { return _meetingId; }

    // What the body shows, the first that holds: the load running, a refusal of access, a failure, no
    // transcript, or the transcript.
    enum class View { loading, denied, error, empty, transcript };
    View view() const;
    QString errorText() const { return _error.value_or(QString()); }
    bool isMerged() const { return _merged; }
    // The header's line under the title: who speaks, or "Single track".
    QString sourceLine() const;
    // "3 match(es)" while the search is not blank; empty otherwise.
    QString matchCountText() const;

    QToolButton* refreshButton() const;
    AppSearchField* searchField() const { return _search; }
    KitIconButton* clearButton() const { return _clear; }
    QListView* list() const { return _list; }
    TranscriptTurnModel* turns() const { return _model; }
    TranscriptTurnDelegate* turnDelegate() const { return _delegate; }

    // The Refresh action.
    void reload();

private:
    QCoro::Task<> _load();
    void _queryChanged(const QString& text);
    void _clearQuery();
    void _render();
    void _renderSearch();
    QWidget* _message(AppGlyph glyph, const QString& text, std::function<QColor()> color, QWidget* parent,
                      KitText** label = nullptr);
    QWidget* _body(QWidget* parent);

    ProviderScope& _scope;
    QString _meetingId;
    QString _meetingTitle;

    bool _loading = true;
    std::optional<QString> _error;
    bool _denied = false;
    bool _merged = false;
    QStringList _speakers;
    QList<TranscriptSegment> _segments;
    QString _query;

    KitIconButton* _refresh;
    QStackedWidget* _pages;
    QWidget* _deniedPage;
    KitText* _errorText;
    QWidget* _errorPage;
    QWidget* _emptyPage;
    QWidget* _transcriptPage;
    KitText* _sourceLine;
    AppIconView* _sourceIcon;
    AppSearchField* _search;
    KitIconButton* _clear;
    KitText* _matchCount;
    QStackedWidget* _results;
    QListView* _list;
    TranscriptTurnModel* _model;
    TranscriptTurnDelegate* _delegate;
};

} // namespace quorvel
