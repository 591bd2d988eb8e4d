#pragma once

#include <QWidget>

class QAbstractButton;

namespace quorvel {

class ProgressDots;
class TourPager;

// The guided tour: eight pages from connecting to meeting live, with Skip, progress dots, Back and
// Next ("Done" on the last page). Skip, Done and the back action close it; nothing records that it was
// seen.
class GuidedTourScreen : public QWidget {
    Q_OBJECT
public:
    explicit GuidedTourScreen(QWidget* parent = nullptr);

    // The current page, from 0.
    int currentPage() const;
    int pageCount() const;
    TourPager* pager() const { return _pager; }
    QAbstractButton* skipButton() const { return _skip; }
    QAbstractButton* backButton() const { return _back; }
    QAbstractButton* nextButton() const { return _next; }

    void next();
    void back();
    void close();

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _controls();

    TourPager* _pager;
    ProgressDots* _dots;
    QAbstractButton* _skip;
    QAbstractButton* _back;
    QAbstractButton* _next;
};

} // namespace quorvel
