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
#include "features/reviewpack/ui/pack_annotation_store.h"
#include "features/reviewpack/ui/pack_lists.h"
#include "features/reviewpack/ui/pack_selection.h"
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
class QPushButton;
class QToolButton;
class QStackedWidget;

namespace quorvel {

class Clock;
class IntNotifier;
class KitText;
class PackAnnotating;
class PackAnnotationToolbar;
class PackGizmoBar;
class PackSelectionGizmo;
class PackFullscreenReader;
class PackLinks;
class PackLoading;
class PackPaging;
class PackPageInput;
class PackPageView;
class PdfDocument;
class ProviderScope;
class ReviewPackRepository;

// The pack reader: loads the pack (final pack, loader or the meeting's review pack with its offline copy),
// opens it through the resilient PDF opening and shows one page at a time with "Page {0} / {1}".
class ReviewPackScreen : public PageScaffold,
                         private PackSigningHost,
                         private PackSelectionHost,
                         private PackListsHost {
    Q_OBJECT
    // Read by hosts that embed the reader without its header (the live workspace's voice commands).
    Q_PROPERTY(int pageCount READ pageCount)
public:
    ReviewPackScreen(ProviderScope& scope, ReviewPackParams params, QWidget* parent = nullptr);
    ~ReviewPackScreen() override;

    const ReviewPackParams& params() const { return _params; }
    // The host's new parameters for the reader it keeps showing. The host keeps the same notifiers for the
    // reader's life; they are not rebound.
    void setParams(ReviewPackParams params);

    bool isLoading() const;
    const std::optional<QString>& error() const;
    bool isAccessDenied() const;
    const std::optional<ReviewPackBundle>& bundle() const;
    const std::optional<QList<PackPageMarker>>& markers() const;
    const QList<PackAnnotation>& annotations() const { return _store->annotations(); }
    std::shared_ptr<PdfDocument> document() const;
    int page() const;
    // A reader that does not drive keeps to the presenter's page until its user pages away.
    bool isFollowing() const;
    int pageCount() const;
    PackPageView* pageView() const { return _pageView; }
    QToolButton* agendaButton() const { return _agendaButton; }
    QToolButton* menuButton() const { return _menuButton; }
    PackAgendaDrawer* agendaDrawer() const { return _drawer; }
    const QByteArray& pdfBytes() const;
    const ReviewGuideKeys& guideKeys() const { return _guideKeys; }
    // The full-screen reader while it is open.
    PackFullscreenReader* fullscreenReader() const;

    // Opens the agenda drawer of the opened pack (nothing before a pack is opened).
    void openAgenda();

    // Loads the pack again ("Retry").
    void reload();

    // Shows `page` when it lies between 1 and the page count (a jump of the user's: not silent).
    void jumpTo(int page);
    // Moves one page back or forward; nothing while a following reader's navigation is locked.
    void stepPage(int delta);
    // The active annotation tool ("select" lets the pages be swiped); the annotation toolbar sets it.
    const QString& tool() const;
    // Takes `tool`, dropping the selection and the gesture under way.
    void setTool(const QString& tool);
    // New annotations are shared with the meeting (only in the live workspace, as the organisation says).
    bool isShared() const;
    // Whether annotations may be made on `page`: agenda cover sheets and vote pages may not.
    bool pageAnnotatable(int page) const;
    // An annotation change is under way.
    bool isBusy() const { return _store->isBusy(); }

    // The parts of the reader.
    // The annotations, their filter and the changes sent under the busy state.
    PackAnnotationStore* annotationStore() const { return _store; }
    // The tools, the undo history and the gestures that create annotations.
    PackAnnotating* annotating() const { return _annotating; }
    // Selecting and editing annotations that exist, and the filter chip.
    PackSelection* selection() const { return _selection; }
    // The notes, the annotations list and the housekeeping of the menu.
    PackLists* lists() const { return _lists; }
    // The links inside the pack.
    PackLinks* packLinks() const { return _links; }
    // Loading the pack and what came with it.
    PackLoading* packLoading() const { return _pack; }
    // The page shown, the jumps and following the presenter.
    PackPaging* paging() const { return _paging; }
    // The placeholders, the signature pad and signing mode's bar.
    PackSigning* signing() const { return _signing; }
    // The bar at the bottom, or null where the reader shows none.
    PackAnnotationToolbar* toolbar() const { return _toolbar; }

    // Whether a horizontal drag turns pages now.
    bool swipeAllowed() const;
    // Counts the host's pack reloads; part of the page view's key.
    int reloadGeneration() const;
    QString pageViewKey() const;

    // The overflow menu, built as it opens (entries carry their command id as data).
    QMenu* openMenu();
    // Runs a command of the overflow menu by its id ("fullscreen", "thumbs", "page", "versions",
    // "download", "refresh").
    void runMenuCommand(const QString& command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A document was installed: the page view shows it from the page kept, and what goes with the pages
    // is read for it.
    void _onOpened(std::shared_ptr<PdfDocument> document);
    // A page from a list (annotations, action items, notes): ignored outside the pack once its length
    // is known.
    void _goToPage(int page);
    // The page view came to another page.
    void _onPageShown();
    void _afterDocLoaded();
    void _reconcileToolWithPage();
    void _show();
    // The page chip centred at the foot of the page, above the bars below it.
    void _placePageChip();
    // Gives the pages the keyboard focus unless something else of the reader has it.
    void _focusReader();
    QWidget* _buildError();
    // The annotation toolbar and the page's gestures follow the tool, the page and the history.
    void _syncAnnotating();
    // Whether the bar is shown at all (full-page reader, or an embedded one that may annotate).
    bool _showsToolbar() const;
    // Draws `page`'s annotations, the gesture in progress and the cover lock pill, in page pixels.
    void _paintPageOverlay(QPainter& painter, int page, const QSizeF& size) const;
    // A tap on the page with the select tool: a signature box, a link, then the annotations.
    void _onPageTap(int page, QPointF at, QSizeF size);
    // The pages a signature may be placed on at once.
    QList<int> _signAllTargetPages() const;
    // The page guide's steps.
    QList<GuideStep> _reviewGuide() const;
    // "Go to page (1–{0})": a whole number from 1 to the page count is jumped to.
    QCoro::Task<> _jumpToPage();
    // Saves the pack as the title + ".pdf" and opens it with the desktop's application.
    QCoro::Task<> _download();
    void _openThumbnails();
    // The built-in full-screen reader; the reader comes back to the page it closed on.
    void _openFullscreen(bool startSearch = false);

    ProviderScope& _scope;
    ReviewPackParams _params;
    PackAnnotationStore* _store = nullptr;

    PackLoading* _pack = nullptr;
    PackPaging* _paging = nullptr;
    PackAnnotationToolbar* _toolbar = nullptr;
    PackPageInput* _pageInput = nullptr;
    PackAnnotating* _annotating = nullptr;
    PackSelection* _selection = nullptr;
    PackLists* _lists = nullptr;
    PackLinks* _links = nullptr;
    Clock* _clock = nullptr;
    QWidget* _busyRing = nullptr;

    QStackedWidget* _stack = nullptr;
    QWidget* _loadingView = nullptr;
    QWidget* _errorView = nullptr;
    KitText* _errorText = nullptr;
    QPushButton* _openOriginal = nullptr;
    QWidget* _emptyView = nullptr;
    QWidget* _reader = nullptr;
    PackPageView* _pageView = nullptr;
    QWidget* _pageChip = nullptr;
    KitText* _pageChipText = nullptr;
    QWidget* _previous = nullptr;
    QWidget* _next = nullptr;
    QPointer<QWidget> _deniedView;
    QToolButton* _agendaButton = nullptr;
    QPointer<PackAgendaDrawer> _drawer;
    QToolButton* _menuButton = nullptr;
    QPointer<QMenu> _menu;
    QWidget* _controls = nullptr;
    QWidget* _searchControl = nullptr;
    QWidget* _pagesControl = nullptr;
    QPointer<PackFullscreenReader> _fullscreen;
    ReviewGuideKeys _guideKeys;
    // Signatures: the placeholders shown and signing mode's bar.
    void _setupSigning(QLayout* readerColumn);
    PackSigningSettings _signingSettings() const;
    PackSigning* _signing = nullptr;

    // PackSigningHost
    int shownPage() const override { return page(); }
    bool showsPages() const override;
    QString openedDocumentId() const override;
    void showPage(int page) override;
    QCoro::Task<> runGuarded(std::function<QCoro::Task<>()> change) override
    {
        return _store->guard(std::move(change));
    }
    // PackSelectionHost
    bool selectionActive() const override;
    QColor annotationColour() const override;
    QCoro::Task<std::optional<StickyNoteAnswer>> editStickyNote(PackAnnotation note) override;
    QCoro::Task<> openActionPin(PackAnnotation pin) override;
    // PackListsHost
    bool packOpened() const override { return bundle().has_value(); }
    void goToListedPage(int page) override { _goToPage(page); }

    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
