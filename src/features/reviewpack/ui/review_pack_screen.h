#pragma once

#include "core/guide/guide_key.h"
#include "core/guide/guide_step.h"
#include "core/network/signalr/deferred.h"
#include "core/pack/pack_annotation.h"
#include "core/pdf/pdf_link.h"
#include "core/widgets/page_scaffold.h"
#include "domain/meeting_action_item.h"
#include "domain/participant_min.h"
#include "domain/signature_placeholder.h"
#include "features/reviewpack/annotation_editing.h"
#include "features/reviewpack/review_pack_bundle.h"
#include "features/reviewpack/review_pack_params.h"
#include "features/reviewpack/ui/pack_agenda_drawer.h"
#include "features/reviewpack/ui/review_guide_keys.h"
#include "features/reviewpack/ui/review_pack_signing.h"
#include "features/reviewpack/ui/sticky_note_sheet.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QRectF>

#include <chrono>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLayout;
class QMenu;
class QWheelEvent;
class QPushButton;
class QToolButton;
class QStackedWidget;

namespace quorvel {

class Clock;
class ClockTimer;
class IntNotifier;
class KitText;
class PackAnnotationToolbar;
class PackGizmoBar;
class PackSelectionGizmo;
class PackFullscreenReader;
class PackPageInput;
class PackPageView;
class PdfDocument;
class ProviderScope;
class ReviewPackRepository;

// A change that creates one annotation on the server: the created record, or none when nothing was
// created. It sends the same annotation each time it runs (undo and redo run it again).
using AnnotationCreator = std::function<QCoro::Task<std::optional<PackAnnotation>>()>;

// The pack reader: loads the pack (final pack, loader or the meeting's review pack with its offline copy),
// opens it through the resilient PDF opening and shows one page at a time with "Page {0} / {1}".
class ReviewPackScreen : public PageScaffold, private PackSigningHost {
    Q_OBJECT
public:
    ReviewPackScreen(ProviderScope& scope, ReviewPackParams params, QWidget* parent = nullptr);
    ~ReviewPackScreen() override;

    const ReviewPackParams& params() const { return _params; }
    // The host's new parameters for the reader it keeps showing. The host keeps the same notifiers for the
    // reader's life; they are not rebound.
    void setParams(ReviewPackParams params);

    bool isLoading() const { return _loading; }
    const std::optional<QString>& error() const { return _error; }
    bool isAccessDenied() const { return _accessDenied; }
    const std::optional<ReviewPackBundle>& bundle() const { return _bundle; }
    const std::optional<QList<PackPageMarker>>& markers() const { return _markers; }
    const QList<PackAnnotation>& annotations() const { return _annotations; }
    std::shared_ptr<PdfDocument> document() const { return _doc; }
    int page() const { return _page; }
    // A reader that does not drive keeps to the presenter's page until its user pages away.
    bool isFollowing() const { return _following; }
    int pageCount() const { return _pageCount; }
    PackPageView* pageView() const { return _pageView; }
    QToolButton* agendaButton() const { return _agendaButton; }
    QToolButton* menuButton() const { return _menuButton; }
    PackAgendaDrawer* agendaDrawer() const { return _drawer; }
    const QByteArray& pdfBytes() const { return _pdfBytes; }
    const ReviewGuideKeys& guideKeys() const { return _guideKeys; }
    // The full-screen reader while it is open.
    PackFullscreenReader* fullscreenReader() const;

    // Opens the agenda drawer of the opened pack (nothing before a pack is opened).
    void openAgenda();

    // Loads the pack again ("Retry").
    void reload();
    // How long the page must stay before a driving reader reports it.
    static constexpr std::chrono::milliseconds kSyncDebounce{350};
    // The least time between two page turns of the mouse wheel; notches in between are dropped.
    static constexpr std::chrono::milliseconds kWheelStep{240};
    // A vertical flick at least this fast (logical pixels per second) turns the page.
    static constexpr double kFlingSpeed = 40;

    // Shows `page` when it lies between 1 and the page count (a jump of the user's: not silent).
    void jumpTo(int page);
    // Moves one page back or forward; nothing while a following reader's navigation is locked.
    void stepPage(int delta);
    // A page from a list (annotations, action items, notes): ignored outside the pack once its length
    // is known.
    void _goToPage(int page);

    // The active annotation tool ("select" lets the pages be swiped); the annotation toolbar sets it.
    const QString& tool() const { return _tool; }
    void setTool(const QString& tool);
    // New annotations are shared with the meeting (only in the live workspace, as the organisation says).
    bool isShared() const { return _shared; }
    // Whether annotations may be made on `page`: agenda cover sheets and vote pages may not.
    bool _pageAnnotatable(int page) const;
    // --- annotating -----------------------------------------------------------------------------------
    static constexpr QRgb kDefaultColor = 0xFF1E88E5;
    static constexpr double kDefaultStrokeWidth = 2.5;
    const QColor& color() const { return _color; }
    void setColor(const QColor& color);
    double strokeWidth() const { return _strokeWidth; }
    // 1.5, 2.5, 4.0 and round again; any other width becomes 1.5.
    void _cycleStrokeWidth();
    void setShared(bool shared);
    // The bar at the bottom, or null where the reader shows none.
    PackAnnotationToolbar* toolbar() const { return _toolbar; }
    bool _isDrawTool() const;
    bool _isRectTool() const;
    bool _isHighlighter() const;
    bool _isTapTool() const;
    bool _canUndo() const { return !_undoStack.isEmpty(); }
    bool _canRedo() const { return !_redoStack.isEmpty(); }
    // Runs a creator (after the change running now, never instead of it) and records the creation in the
    // undo history.
    QCoro::Task<> _createTracked(AnnotationCreator create);
    QCoro::Task<> _undo();
    QCoro::Task<> _redo();
    // The colour dialog "Annotation colour": the chosen colour, or none when closed otherwise.
    QCoro::Task<std::optional<QColor>> _chooseColour(QColor current);
    QCoro::Task<> _pickColour();
    // Pointer gestures of the draw tools on `page`, in page pixels.
    void _pointerDown(int page, QPointF at);
    void _pointerMove(QPointF at);
    void _pointerUp(double W, double H);
    void _pointerCancel();
    QCoro::Task<> _commitInk(int page, double W, double H);
    // Ends the drag under way; its two corners when it has both on a page with a size.
    std::optional<std::pair<QPointF, QPointF>> _takeDrag(double W, double H);
    QCoro::Task<> _commitLine(int page, double W, double H);
    QCoro::Task<> _commitRect(int page, double W, double H);
    // A single tap of a tap tool on `page`, in page pixels.
    QCoro::Task<> _handleTap(int page, QPointF at, double W, double H);
    QCoro::Task<> _placeText(int page, QPointF at, double W, double H);
    QCoro::Task<> _placeNote(int page, QPointF at, double W, double H);
    QCoro::Task<> _placeActionItem(int page, QPointF at, double W, double H);
    QCoro::Task<> _openActionItem(PackAnnotation marker);
    // A tap on the page with the select tool: follows a link, opens a note, an action pin or a pointer's
    // details, selects a shape, or clears the selection.
    void _onPageTap(int page, QPointF at, QSizeF size);
    // The sticky-note sheet for a new note (none) or an existing one; another user's note is read-only.
    QCoro::Task<std::optional<StickyNoteAnswer>>
    _openStickyNoteEditor(std::optional<PackAnnotation> existing);
    // The note composer: the text, untrimmed, or none when cancelled.
    QCoro::Task<std::optional<QString>> _promptNote(QString initialText);
    // A private annotation is always the user's own; a shared one when its author is `myName`.
    static bool _isMyAnno(const PackAnnotation& annotation, const QString& myName);
    // Deletes the first annotation of `page` under the tap (bounds included).
    QCoro::Task<> _eraseAt(int page, QPointF at, double W, double H);
    QCoro::Task<> _deleteAnnotation(PackAnnotation annotation);
    // Draws `page`'s annotations, the gesture in progress and the cover lock pill, in page pixels.
    void _paintPageOverlay(QPainter& painter, int page, const QSizeF& size) const;
    // The annotations the page shows.
    bool _annoMatchesFilter(const PackAnnotation& annotation) const;
    // Whether the bar is shown at all (full-page reader, or an embedded one that may annotate).
    bool _showsToolbar() const;
    // The gesture in progress, in page pixels.
    const QList<QPointF>& strokePoints() const { return _strokePoints; }
    std::optional<int> strokePage() const { return _strokePage; }
    std::optional<QPointF> dragStart() const { return _dragStart; }
    std::optional<QPointF> dragEnd() const { return _dragEnd; }

    // --- signatures ------------------------------------------------------------------------------------
    // The placeholders, the signature pad and signing mode's bar.
    PackSigning* signing() const { return _signing; }
    QCoro::Task<> _placeSignature(int page, QPointF at, double W, double H);
    QList<int> _signAllTargetPages() const;

    // Whether a horizontal drag turns pages now.
    bool swipeAllowed() const;
    // Counts the host's pack reloads; part of the page view's key.
    int reloadGeneration() const { return _reloadGeneration; }
    QString pageViewKey() const;

    // Runs one change at a time: a change started while another runs is dropped. A failure shows
    // "Failed: {0}". Completes when the change has finished or was dropped.
    QCoro::Task<> _guard(std::function<QCoro::Task<>()> change);
    bool isBusy() const { return _busy; }
    // A short bottom message in place of any showing.
    void _toast(const QString& text);
    // A short bottom message of the trimmed text; nothing for blanks.
    void _snack(const QString& text);
    // Reads the opened pack's annotations again; a failure keeps the list shown.
    QCoro::Task<> _reloadAnnotations();
    // The host's pack reload: a fresh page view, and the agenda map read afresh.
    QCoro::Task<> _reloadPack();

    // The sentence shown for a load failure.
    static QString _friendlyError(std::exception_ptr error);

    // The overflow menu, built as it opens (entries carry their command id as data).
    QMenu* openMenu();
    // Runs a command of the overflow menu by its id ("fullscreen", "thumbs", "page", "versions",
    // "download", "refresh").
    void runMenuCommand(const QString& command);
    // The page guide's steps.
    QList<GuideStep> _reviewGuide() const;
    // "Go to page (1–{0})": a whole number from 1 to the page count is jumped to.
    QCoro::Task<> _jumpToPage();
    // Saves the pack as the title + ".pdf" and opens it with the desktop's application.
    QCoro::Task<> _download();
    void _openThumbnails();
    // The built-in full-screen reader; the reader comes back to the page it closed on.
    void _openFullscreen(bool startSearch = false);

    // --- selecting and editing annotations (review_pack_editing.cpp) ------------------------------------
    // The tool is "select", the reader may annotate, and it neither signs nor shows the final pack.
    bool _selectionActive() const;
    const std::optional<QString>& selectedId() const { return _selectedId; }
    std::optional<PackAnnotation> selectedAnnotation() const;
    void _selectAnnotation(const PackAnnotation& annotation);
    void _deselectAnnotation();
    // The box of the selected annotation while it is moved or resized (page fractions).
    const std::optional<QRectF>& dragBox() const { return _dragBox; }
    void _beginBoxDrag(const PackAnnotation& annotation);
    void _dragMove(QPointF delta, double W, double H);
    void _dragResize(annoedit::Corner corner, QPointF delta, double W, double H);
    QCoro::Task<> _endBoxDrag(PackAnnotation annotation);
    QCoro::Task<> _deleteSelected(PackAnnotation annotation);
    // Sends the annotation whole with these values (its own box when `box` is none), under the busy
    // guard, then reloads the list.
    QCoro::Task<> _updateAnnotation(PackAnnotation annotation, AnnotationData data, bool shared,
                                    QString noteText, std::optional<QRectF> box = std::nullopt);
    // The details sheet of an annotation, with the author's own actions.
    void _editAnnotation(const PackAnnotation& annotation);
    QCoro::Task<> _toggleShared(PackAnnotation annotation);
    QCoro::Task<> _editTextAnnotation(PackAnnotation annotation);
    QCoro::Task<> _recolorAnnotation(PackAnnotation annotation);
    QCoro::Task<> _editNoteText(PackAnnotation annotation);
    QCoro::Task<> _openNote(PackAnnotation annotation);
    // "all", "mine" or an author's trimmed name.
    const QString& annoFilter() const { return _annoFilter; }
    void setAnnoFilter(const QString& filter);
    QString _annoFilterLabel() const;
    QWidget* filterChip() const { return _filterChip; }
    QStringList _annoSharers() const;
    void _pickAnnoFilter();
    // The signed-in user's trimmed full name, empty when nobody is signed in.
    QString _myName() const;
    PackSelectionGizmo* selectionGizmo() const { return _gizmo; }
    PackGizmoBar* gizmoBar() const { return _gizmoBar; }
    // --- links inside the pack ----------------------------------------------------------------------------
    const QMap<int, QList<PdfLink>>& links() const { return _links; }
    annoedit::LinkHost _linkHost() const;
    QCoro::Task<> _loadLinks(std::shared_ptr<PdfDocument> document);
    // The link under `at` (page pixels of a page drawn at `size`) while links can be tapped.
    std::optional<PdfLink> _linkAt(int page, QPointF at, QSizeF size) const;
    void _onLinkTap(const PdfLink& link);
    void _onInternalLinkJump(int page);
    QCoro::Task<> _handleQuorvelLink(QString url);
    QCoro::Task<> _launchExternal(QString url);
    // --- lists and housekeeping (review_pack_lists.cpp) ---------------------------------------------------
    QToolButton* notesButton() const { return _notesButton; }
    void _openMyNotes();
    void _openAnnotationsList();
    QCoro::Task<> _deleteMyPrivateAnnotations();
    QCoro::Task<> _markAsRead();
    QCoro::Task<> _editMeetingAction(MeetingActionItem item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _load();
    // Installs opened bytes; false when this load was overtaken or the reader closed.
    QCoro::Task<bool> _apply(QByteArray bytes, ReviewPackBundle bundle, QList<PackAnnotation> annotations,
                             int ticket);
    QCoro::Task<> _loadAgendaAndAnnotations(QString documentId, bool fromCache, int ticket);
    void _fail(std::exception_ptr error);
    // A silent jump is one the page handler neither reports nor counts as the user leaving the
    // presenter's page.
    void _jumpTo(int page, bool silent);
    void _onPageChanged(int index);
    void _onFollowChanged();
    void _reFollow();
    void _onGoToPage();
    void _afterDocLoaded();
    void _sendPage();
    bool _pageNavLocked() const;
    void _reconcileToolWithPage();
    // Turns a page per wheel notch at most every kWheelStep.
    void _handlePackScroll(QWheelEvent* event);
    void _onVerticalFling(double speed);
    // Reads the agenda map for the embedded reader's cover-page guard.
    QCoro::Task<> _ensureEmbeddedMarkers(bool force = false, bool refresh = false);
    void _show();
    // The page chip centred at the foot of the page, above the bars below it.
    void _placePageChip();
    // Gives the pages the keyboard focus unless something else of the reader has it.
    void _focusReader();
    QWidget* _buildError();

    ProviderScope& _scope;
    ReviewPackParams _params;
    std::shared_ptr<ReviewPackRepository> _repository;
    struct UndoEntry {
        AnnotationCreator create;
        QString id;
    };
    // Runs `change` as one annotation change. While another runs it is dropped, or with `wait` it runs
    // after the changes already waiting.
    QCoro::Task<> _runChange(std::function<QCoro::Task<>()> change, bool wait);
    // Runs `change` after the changes already waiting, then reads the annotations again.
    QCoro::Task<> _runAndReload(std::function<QCoro::Task<>()> change);
    // A creator that sends this annotation of the opened pack.
    AnnotationCreator _creator(int page, QString type, AnnotationData data, bool shared, QRectF box,
                               QString noteText = {}) const;
    void _syncAnnotating();
    void _onToolPicked(const QString& tool);
    // Builds the selection frame, its bar, the filter chip and the notes button.
    void _buildEditing();
    // Places the selection frame, its bar and the filter chip over the shown page.
    void _placeEditing();

    bool _loading = true;
    std::optional<QString> _error;
    bool _accessDenied = false;
    std::optional<QString> _accessDeniedMessage;
    std::optional<ReviewPackBundle> _bundle;
    QByteArray _pdfBytes;
    QList<PackAnnotation> _annotations;
    std::optional<QList<PackPageMarker>> _markers;
    std::shared_ptr<PdfDocument> _doc;
    int _page = 1;
    int _pageCount = 0;
    // Counts loads: only the one started last installs its result.
    int _loadTicket = 0;
    bool _following = true;
    std::optional<int> _silentTarget;
    QString _tool = QStringLiteral("select");
    std::optional<QString> _selectedId;
    bool _shared = false;
    bool _busy = false;
    // Creations waiting for the change that runs, in order.
    QList<Deferred<void>> _waiting;
    QColor _color = QColor::fromRgba(kDefaultColor);
    double _strokeWidth = kDefaultStrokeWidth;
    QList<UndoEntry> _undoStack;
    QList<AnnotationCreator> _redoStack;
    QList<QPointF> _strokePoints;
    std::optional<int> _strokePage;
    std::optional<QPointF> _dragStart;
    std::optional<QPointF> _dragEnd;
    std::optional<int> _dragPage;
    PackAnnotationToolbar* _toolbar = nullptr;
    PackPageInput* _pageInput = nullptr;
    std::optional<QRectF> _dragBox;
    QString _annoFilter = QStringLiteral("all");
    QMap<int, QList<PdfLink>> _links;
    PackSelectionGizmo* _gizmo = nullptr;
    PackGizmoBar* _gizmoBar = nullptr;
    QWidget* _filterChip = nullptr;
    QToolButton* _notesButton = nullptr;
    int _reloadGeneration = 0;
    bool _markersLoading = false;
    bool _refreshMarkersOnApply = false;
    qint64 _lastWheelStep = 0; // ms since the epoch
    Clock* _clock;
    ClockTimer* _syncDebounce;
    QWidget* _busyRing;

    QStackedWidget* _stack;
    QWidget* _loadingView;
    QWidget* _errorView;
    KitText* _errorText;
    QPushButton* _openOriginal;
    QWidget* _emptyView;
    QWidget* _reader;
    PackPageView* _pageView;
    QWidget* _pageChip = nullptr;
    KitText* _pageChipText;
    QWidget* _previous;
    QWidget* _next;
    QPointer<QWidget> _deniedView;
    QToolButton* _agendaButton = nullptr;
    QPointer<PackAgendaDrawer> _drawer;
    QToolButton* _menuButton = nullptr;
    QPointer<QMenu> _menu;
    QWidget* _controls;
    QWidget* _searchControl;
    QWidget* _pagesControl;
    QPointer<PackFullscreenReader> _fullscreen;
    ReviewGuideKeys _guideKeys;
    // Signatures: the placeholders shown and signing mode's bar.
    void _setupSigning(QLayout* readerColumn);
    PackSigningSettings _signingSettings() const;
    int shownPage() const override { return _page; }
    bool showsPages() const override;
    QString openedDocumentId() const override;
    void showPage(int page) override { _jumpTo(page, true); }
    QCoro::Task<> runGuarded(std::function<QCoro::Task<>()> change) override
    {
        return _guard(std::move(change));
    }
    PackSigning* _signing = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
