#pragma once

#include "core/widgets/page_scaffold.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class DocCenterRepository;
class KitIconButton;
class KitText;
class PdfViewerController;
class ProviderScope;

// One library document, or one of its earlier versions, shown inside the application: text and
// pictures as they are, everything else as the PDF the server renders (office documents are converted
// first). The shown bytes can be opened in another application; a type the server cannot show can be
// downloaded instead.
class DocPreviewScreen : public PageScaffold {
    Q_OBJECT
public:
    // fileId: the file's id, or a version's id; name and ext (lower case, no dots) are the file's.
    DocPreviewScreen(ProviderScope& scope, QString fileId, QString name, QString ext,
                     QWidget* parent = nullptr);

    static bool _isImage(const QString& ext);
    static bool _isText(const QString& ext);
    static bool _isOffice(const QString& ext);
    // The name the shown bytes are saved under: the trimmed name (or "document") with the extension the
    // bytes have ("pdf" for office documents), unless it already ends with it.
    static QString _saveName(const QString& name, const QString& ext);

    const std::optional<QByteArray>& bytes() const { return _bytes; }
    const std::optional<QString>& errorText() const { return _error; }
    bool notPreviewable() const { return _notPreviewable; }
    bool isBusy() const { return _busy; }
    int currentPage() const { return _page; }
    int pageCount() const { return _pageCount; }

    QCoro::Task<> _openExternally();
    QCoro::Task<> _downloadOriginal();

private:
    QCoro::Task<> _load();
    void _retry();
    void _show();
    void _showBusy();
    QWidget* _loadingView();
    QWidget* _errorView();
    QWidget* _pdfView();
    QWidget* _textView();
    void _updatePill();

    QString _fileId;
    QString _name;
    QString _ext;
    std::shared_ptr<DocCenterRepository> _repository;

    std::optional<QByteArray> _bytes;
    std::optional<QString> _error;
    bool _notPreviewable = false;
    bool _busy = false;
    int _page = 1;
    int _pageCount = 0;
    PdfViewerController* _controller;

    QVBoxLayout* _bodyLayout;
    QPointer<QWidget> _content;
    QStackedWidget* _actions;
    KitIconButton* _openButton;
    QPointer<QPushButton> _downloadButton;
    QPointer<KitText> _pill;
};

} // namespace quorvel
