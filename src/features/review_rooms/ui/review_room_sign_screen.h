#pragma once

#include "core/pack/pack_annotation.h"
#include "features/review_rooms/review_room_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;
class QPushButton;
class QStackedLayout;

namespace quorvel {

class BusyLayer;
class KitText;
class LoadFailureView;
class PageScaffold;
class PdfViewerController;
class ProviderScope;
class ResilientPdfView;

// Where a reviewer of a sign-off room signs the room's documents in its pack and submits the sign-off.
// Signatures are private annotations of the pack kept under the room id; every placed signature is drawn
// over its page. "Submit sign-off" opens once every document carries a signature the server has.
class ReviewRoomSignScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kInk = 0xFF161C26;
    static constexpr double kLineWidth = 2.4;

    ReviewRoomSignScreen(ProviderScope& scope, ReviewRoomTask task, QWidget* parent = nullptr);
    ~ReviewRoomSignScreen() override;

    PageScaffold* page() const { return _page; }
    QPushButton* signButton() const { return _sign; }
    QPushButton* submitButton() const { return _submit; }
    QPushButton* retryButton() const { return _retry; }
    QString bottomText() const;
    std::optional<QString> error() const { return _error; }
    bool isLoading() const { return _loading; }
    bool isBusy() const { return _busy; }
    int currentPage() const { return _pageNo; }
    int pageCount() const { return _pageCount; }
    const QList<PackAnnotation>& annotations() const { return _annotations; }
    ResilientPdfView* pdfView() const { return _view; }
    // Pages carrying a signature the server has; signatures still queued offline are not counted.
    QSet<int> signedPages() const;
    int waitingSignatures() const;

    // Draws the signature overlays of `page` into `pageRect` (what the viewer paints over each page).
    void paintPageOverlays(QPainter& painter, int page, const QRectF& pageRect) const;

    QCoro::Task<> signCurrentPage();
    QCoro::Task<> submitSignOff();
    void retry();

private:
    QCoro::Task<> _load();
    QCoro::Task<QList<PackAnnotation>> _loadAnnotations();
    QCoro::Task<> _reloadAnnotations();
    void _show();
    void _setBusy(bool busy);
    QList<ReviewRoomDocument> _unsignedDocs() const;

    ProviderScope& _scope;
    ReviewRoomTask _task;
    PdfViewerController* _controller;
    std::optional<QByteArray> _bytes;
    std::optional<QString> _error;
    bool _loading = true;
    bool _busy = false;
    QList<PackAnnotation> _annotations;
    int _pageNo = 1;
    int _pageCount = 0;
    int _lastPending = -1;

    PageScaffold* _page;
    QPushButton* _sign;
    QPushButton* _submit;
    QPushButton* _retry;
    QWidget* _bottom;
    KitText* _bottomText;
    QStackedLayout* _stack;
    QWidget* _spinner;
    LoadFailureView* _errorView;
    ResilientPdfView* _view = nullptr;
    BusyLayer* _busyLayer;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
