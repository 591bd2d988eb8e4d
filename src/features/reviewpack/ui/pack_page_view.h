#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

namespace quorvel {

class PdfDocument;

// One page of the pack fitted into the view, keeping its proportions and centred. The page image is
// rendered in the PDF worker (off the UI thread) at the fitted size, but never above 150 dots per inch.
// The view neither opens nor disposes its document. Pages count from 1.
class PackPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxDpi = 150;

    explicit PackPageView(QWidget* parent = nullptr);
    ~PackPageView() override;

    void setDocument(std::shared_ptr<PdfDocument> document, int page);
    void setPage(int page);
    int page() const { return _page; }
    // Where the page is drawn: the whole width when the page is wider than the view, else the whole height.
    QRectF pageRect() const;
    // The image shown for the current page; null until it has been rendered.
    QImage image() const { return _imagePage == _page ? _image : QImage(); }

Q_SIGNALS:
    void rendered(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _render();

    std::shared_ptr<PdfDocument> _document;
    int _page = 1;
    QImage _image;
    int _imagePage = 0;
    int _ticket = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
