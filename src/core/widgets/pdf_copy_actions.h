#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

class KitIconButton;
class PdfViewerController;

// The app bar actions of a page that shows a PDF it received: "Zoom out" and "Zoom in" on the page's
// viewer controller, and "Open in another app", which saves the copy under its file name and hands it
// to the desktop (a small spinner in its place meanwhile; a failure told as a short bottom message). All
// three show only while there is a copy. Also keeps the page line: "Page {0} / {1}" once the viewer
// has told the document's pages, empty before.
class PdfCopyActions : public QObject {
    Q_OBJECT
public:
    PdfCopyActions(PdfViewerController* controller, QObject* parent);

    // The actions in their order in the bar: zoom out, zoom in, the spinner, open.
    QList<QWidget*> widgets() const;
    KitIconButton* zoomOutButton() const { return _zoomOut; }
    KitIconButton* zoomInButton() const { return _zoomIn; }
    KitIconButton* openButton() const { return _open; }
    QWidget* openSpinner() const { return _openSpinner; }

    // A new copy (none while loading or after a failure), saved as `fileName` when opened elsewhere.
    // Starts again at page 1 of 0.
    void setCopy(std::optional<QByteArray> bytes, QString fileName = {});
    bool hasCopy() const { return _bytes.has_value(); }

    // What the viewer reports; a page change without a page number is ignored.
    void documentReady(int pageCount);
    void pageChanged(std::optional<int> page);
    QString pageIndicator() const;

    // Hands the copy to the desktop's application for PDFs (once at a time).
    void openExternally();
    bool isOpening() const { return _opening; }

Q_SIGNALS:
    // The page line or the actions changed.
    void changed();

private:
    QCoro::Task<> _openExternally();
    void _render();

    std::optional<QByteArray> _bytes;
    QString _fileName;
    bool _opening = false;
    int _page = 1;
    int _pageCount = 0;

    KitIconButton* _zoomOut;
    KitIconButton* _zoomIn;
    KitIconButton* _open;
    QWidget* _openSpinner;
};

} // namespace quorvel
