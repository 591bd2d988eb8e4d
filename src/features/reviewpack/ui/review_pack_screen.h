#pragma once

#include "core/pack/pack_annotation.h"
#include "core/widgets/page_scaffold.h"
#include "features/reviewpack/review_pack_bundle.h"
#include "features/reviewpack/ui/pack_agenda_drawer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QToolButton;
class QStackedWidget;

namespace quorvel {

class KitText;
class PackPageView;
class PdfDocument;
class ProviderScope;
class ReviewPackRepository;

// What the pack reader opens and how it may be used.
struct ReviewPackParams {
    // A meeting id, a review-room id, or "dc:" and a document-centre file id.
    QString meetingId{};
    QString title{};
    QString sessionDayId{}; // empty: the whole meeting
    bool canAnnotate = false;
    bool linksEnabled = false;
    // Open the final pack of an ended meeting first.
    bool preferFinal = false;
    // The document to open or annotate.
    std::optional<QString> documentId{};
    // Gives the PDF bytes instead of the pack endpoints.
    std::function<QCoro::Task<QByteArray>()> loader{};
    // Behind "Open original" on the error view.
    std::function<void()> onOpenOriginal{};
    // Annotations are agenda-review feedback.
    bool reviewFeedback = false;
    // Filled by the reader; owned by the host.
    ReviewPackController* controller = nullptr;
};

// The pack reader: loads the pack (final pack, loader or the meeting's review pack with its offline copy),
// opens it through the resilient PDF opening and shows one page at a time with "Page {0} / {1}".
class ReviewPackScreen : public PageScaffold {
    Q_OBJECT
public:
    ReviewPackScreen(ProviderScope& scope, ReviewPackParams params, QWidget* parent = nullptr);
    ~ReviewPackScreen() override;

    const ReviewPackParams& params() const { return _params; }

    bool isLoading() const { return _loading; }
    const std::optional<QString>& error() const { return _error; }
    bool isAccessDenied() const { return _accessDenied; }
    const std::optional<ReviewPackBundle>& bundle() const { return _bundle; }
    const std::optional<QList<PackPageMarker>>& markers() const { return _markers; }
    const QList<PackAnnotation>& annotations() const { return _annotations; }
    std::shared_ptr<PdfDocument> document() const { return _doc; }
    int page() const { return _page; }
    int pageCount() const { return _pageCount; }
    PackPageView* pageView() const { return _pageView; }
    QToolButton* agendaButton() const { return _agendaButton; }
    PackAgendaDrawer* agendaDrawer() const { return _drawer; }

    // Opens the agenda drawer of the opened pack (nothing before a pack is opened).
    void openAgenda();

    // Loads the pack again ("Retry").
    void reload();
    // Shows `page` when it lies between 1 and the page count.
    void jumpTo(int page);
    void stepPage(int delta);

    // The sentence shown for a load failure.
    static QString _friendlyError(std::exception_ptr error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> _load();
    // Installs opened bytes; false when this load was overtaken or the reader closed.
    QCoro::Task<bool> _apply(QByteArray bytes, ReviewPackBundle bundle, QList<PackAnnotation> annotations,
                             int ticket);
    QCoro::Task<> _loadAgendaAndAnnotations(QString documentId, bool fromCache, int ticket);
    void _fail(std::exception_ptr error);
    void _show();
    QWidget* _buildError();

    ReviewPackParams _params;
    std::shared_ptr<ReviewPackRepository> _repository;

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

    QStackedWidget* _stack;
    QWidget* _loadingView;
    QWidget* _errorView;
    KitText* _errorText;
    QPushButton* _openOriginal;
    QWidget* _emptyView;
    QWidget* _reader;
    PackPageView* _pageView;
    QWidget* _pageChip;
    KitText* _pageChipText;
    QWidget* _previous;
    QWidget* _next;
    QPointer<QWidget> _deniedView;
    QToolButton* _agendaButton = nullptr;
    QPointer<PackAgendaDrawer> _drawer;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
