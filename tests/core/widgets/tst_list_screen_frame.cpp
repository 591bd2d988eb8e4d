/*
 * Checks the frame around a list screen: reloading by key, retry button or refresh, swapping the
 * filter chip, and refilling the list page. Each test builds its own frame with a counter as the
 * reload callback, so no request loads anything; the test feeds the body the next value itself.
 * Replaced widgets are deleted later, so the tests let the event loop settle before they look at
 * what is left.
 */
#include "core/state/async_value.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_search_field.h"
#include "core/widgets/app_segmented_tabs.h"
#include "core/widgets/async_value_widget.h"
#include "core/widgets/list_screen_frame.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A frame with one tab row and a search field, counting the reloads it asks for.
struct Frame {
    int reloads = 0;
    // Declared before `frame` because members are initialised in this order and the frame's
    // options use the pointer.
    AppSearchField* search = new AppSearchField(u"Search"_s, {});
    ListScreenFrame frame;

    // The reload callback captures `this`, so a Frame has to stay where it was built and must not
    // be copied or moved.
    explicit Frame(bool refreshOnF5)
        : frame({.tabRows = {new AppSegmentedTabs({{u"a"_s, u"A"_s}, {u"b"_s, u"B"_s}}, u"a"_s, {})},
                 .searchRow = search,
                 .reload = [this] { ++reloads; },
                 .refreshOnF5 = refreshOnF5})
    {
        frame.resize(400, 600);
        frame.show();
    }
};

AppFilterChip* chip(const QString& name)
{
    // Has no parent yet; the frame it is set on takes it over and deletes it when another chip
    // replaces it.
    auto* c = new AppFilterChip(AppIcon::folder, u"All"_s, QString(), {u"One"_s}, {});
    c->setObjectName(name);
    return c;
}

void settle()
{
    QCoreApplication::processEvents();
    // `processEvents` alone leaves deletions requested with `deleteLater` pending, so they are
    // delivered explicitly here, for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class ListScreenFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void f5RefreshesOnlyWhereAsked_data()
    {
        QTest::addColumn<bool>("refreshOnF5");
        QTest::newRow("asked") << true;
        QTest::newRow("not asked") << false;
    }
    void f5RefreshesOnlyWhereAsked()
    {
        QFETCH(bool, refreshOnF5);
        Frame f(refreshOnF5);
        QVERIFY(QTest::qWaitForWindowExposed(&f.frame));
        // From the search field, the key rises through the frame.
        QTest::keyClick(f.search->field(), Qt::Key_F5);
        QCOMPARE(f.reloads, refreshOnF5 ? 1 : 0);
        // Another function key must not raise the count, so the frame reacts to F5 alone.
        QTest::keyClick(f.search->field(), Qt::Key_F6);
        QCOMPARE(f.reloads, refreshOnF5 ? 1 : 0);
    }

    void retryAndRefreshReload()
    {
        Frame f(false);
        f.frame.body()->setValue(AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("down"))),
                                 [](int) { return new QLabel; });
        QVERIFY(f.frame.body()->retryButton());
        f.frame.body()->retryButton()->click();
        QCOMPARE(f.reloads, 1);
        // A refresh keeps the list on screen while the new one loads; a plain reload does not.
        const AsyncValue<int> shown = AsyncValue<int>::data(1);
        f.frame.body()->setValue(shown, [](int) { return new QLabel(u"list"_s); });
        // Asks for the reload and also marks it as a refresh, so the reloading value that follows
        // leaves the old list in view.
        f.frame.refresh();
        QCOMPARE(f.reloads, 2);
        f.frame.body()->setValue(shown.reloading(), [](int) { return new QLabel; });
        QCOMPARE(f.frame.body()->view(), AsyncValueWidget::View::data);
        // Fresh data ends the refresh. The next reloading value arrives without a `refresh()`
        // before it and therefore shows the loading view.
        f.frame.body()->setValue(shown, [](int) { return new QLabel(u"list"_s); });
        f.frame.body()->setValue(shown.reloading(), [](int) { return new QLabel; });
        QCOMPARE(f.frame.body()->view(), AsyncValueWidget::View::loading);
    }

    void filterChipReplacesTheOneBefore()
    {
        Frame f(false);
        QVERIFY(!f.frame.filterChip());
        // The search field's position without a chip is the reference: a chip sits above it and
        // pushes it down, and removal must bring it back to exactly this value.
        const int bare = f.search->y();
        QPointer<AppFilterChip> first = chip(u"first"_s);
        f.frame.setFilterChip(first);
        settle();
        QCOMPARE(f.frame.filterChip(), first.data());
        QVERIFY(first->isVisible());
        QTRY_VERIFY(f.search->y() > bare);

        AppFilterChip* second = chip(u"second"_s);
        f.frame.setFilterChip(second);
        settle();
        // The QPointer turns null only when the chip is really deleted; a chip that was just
        // hidden would fail here.
        QVERIFY(!first);
        QCOMPARE(f.frame.filterChip(), second);
        QCOMPARE(f.frame.findChildren<AppFilterChip*>().size(), 1);

        // Without a chip the strip takes no space.
        f.frame.setFilterChip(nullptr);
        settle();
        QVERIFY(!f.frame.filterChip());
        QVERIFY(f.frame.findChildren<AppFilterChip*>().isEmpty());
        QTRY_COMPARE(f.search->y(), bare);
    }

    void clearedListIsTheShownListPage()
    {
        Frame f(false);
        QVERIFY(!f.frame.clearedList());
        // The list page comes from the frame itself, which is how `clearedList` can find its
        // layout afterwards.
        f.frame.body()->setValue(AsyncValue<int>::data(1), [&f](int) { return f.frame.newListPage(); });
        QVBoxLayout* list = f.frame.clearedList();
        QVERIFY(list);
        QPointer<QLabel> row = new QLabel(u"row"_s);
        list->addWidget(row);
        list->addStretch(1);
        // The layout is emptied and handed back, not replaced. Both the row and the stretch count
        // as items, so the count falls from 2 to 0.
        QCOMPARE(f.frame.clearedList(), list);
        QCOMPARE(list->count(), 0);
        settle();
        // The row's widget is deleted too, not only taken out of the layout, where it would stay
        // on the page as a stray child.
        QVERIFY(!row);

        // An error replaces the list page: nothing is left to refill.
        f.frame.body()->setValue(AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("down"))),
                                 [](int) { return new QLabel; });
        settle();
        QVERIFY(!f.frame.clearedList());
    }
};

} // namespace quorvel

QTEST_MAIN(quorvel::ListScreenFrameTest)
#include "tst_list_screen_frame.moc"
