#pragma once

#include "domain/signature_placeholder.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class KitText;
class PageScaffold;
class PdfViewerController;
class ProviderScope;
class ResilientPdfView;

// Signing a meeting's minutes: the minutes PDF the server prepares for signing, every signature box of
// the minutes drawn on its page (signed ones with their image, declined ones, other signers' boxes and
// the user's own boxes to tap), and the user's pending boxes signed one at a time.
class MinutesSignScreen : public QWidget {
    Q_OBJECT
public:
    MinutesSignScreen(ProviderScope& scope, QString meetingId, QString mediaId, QString title,
                      QWidget* parent = nullptr);
    ~MinutesSignScreen() override;

    bool isLoading() const { return _loading; }
    bool isSigning() const { return _signing; }
    bool hasError() const { return _error; }
    const QList<SignaturePlaceholder>& placeholders() const { return _placeholders; }
    // The user's pending boxes, in list order.
    QList<SignaturePlaceholder> myPending() const;
    QString title() const;
    QString barText() const;
    QPushButton* signButton() const { return _signButton; }
    QAbstractButton* retryButton() const { return _retry; }
    ResilientPdfView* pdfView() const { return _view; }
    // The box widgets over page `page` (label boxes, images and signing targets), in stacking order.
    QList<QWidget*> boxesOnPage(int page) const;

    // The "Sign" button: signs the first of the user's pending boxes.
    QCoro::Task<> signFirstPending();
    QCoro::Task<> sign(SignaturePlaceholder placeholder);
    void retry();

    // The boxes over one page whose own size is `pagePoints`, shown `shown` large.
    QList<QPair<QRectF, QWidget*>> _pageOverlays(int page, QSizeF pagePoints, QSizeF shown);

private:
    QCoro::Task<> _load();
    QCoro::Task<> _reload();
    void _render();
    void _showBoxes();
    void _setSigning(bool signing);
    QWidget* _box(const SignaturePlaceholder& placeholder);
    QString _myEmail() const;

    ProviderScope& _scope;
    QString _meetingId;
    QString _mediaId;
    QString _titleParam;
    std::optional<QByteArray> _pdf;
    bool _error = false;
    bool _loading = true;
    bool _signing = false;
    QList<SignaturePlaceholder> _placeholders;
    int _currentPage = 1;
    int _pageCount = 0;

    PdfViewerController* _controller;
    PageScaffold* _page;
    QVBoxLayout* _bodyLayout;
    QPointer<QWidget> _bodyView;
    ResilientPdfView* _view = nullptr;
    QWidget* _signingLayer = nullptr;
    QAbstractButton* _retry = nullptr;
    QWidget* _bar;
    KitText* _barText;
    QPushButton* _signButton;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
