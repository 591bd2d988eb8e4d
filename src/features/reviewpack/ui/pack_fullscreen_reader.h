#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace quorvel {

class Clock;
class KitText;
class PdfTextSearcher;
class PdfViewerController;
class ResilientPdfView;

// The pack on a dark page of its own, without annotations: free zoom and a text search across the pack
// whose matches are highlighted on the pages. It closes on "Close" or Escape and reports the page it
// was on. Pages count from 1.
class PackFullscreenReader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxZoom = 12;

    // `clock` paces the search's typing pause (the system clock when null).
    PackFullscreenReader(QByteArray bytes, QString title, int initialPage, bool startSearch,
                         Clock* clock = nullptr, QWidget* parent = nullptr);
    ~PackFullscreenReader() override;

    int page() const { return _page; }
    int pageCount() const { return _pageCount; }
    bool isSearching() const { return _searching; }
    // Made once the viewer is ready.
    PdfTextSearcher* searcher() const;
    PdfViewerController* controller() const { return _controller; }
    ResilientPdfView* pdfView() const { return _view; }
    QLineEdit* searchField() const { return _field; }
    // The second line of the title ("Page {0} / {1}"), empty until the viewer is ready.
    QString pageLine() const;
    // "2/5", "0" or empty.
    QString counterText() const;

    void _toggleSearch();
    // Closes the page with the page it is on.
    void closeReader();

Q_SIGNALS:
    void finished(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _onQueryChanged(const QString& text);
    void _onSearchUpdate();
    void _fitPageToHeight();
    void _show();

    QString _title;
    Clock* _clock;
    PdfViewerController* _controller;
    QPointer<PdfTextSearcher> _searcher;
    bool _searching = false;
    int _page = 1;
    int _pageCount = 0;
    bool _closed = false;

    QStackedWidget* _titleStack;
    QStackedWidget* _actionStack;
    KitText* _pageText;
    QLineEdit* _field;
    KitText* _counter;
    QToolButton* _previousMatch;
    QToolButton* _nextMatch;
    ResilientPdfView* _view;
};

} // namespace quorvel
