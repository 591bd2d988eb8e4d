/*
 * Replays page navigation against ScreenTracker and checks which page name it reports last. The
 * tracker's state is static and shared by all rows, so it is reset before each one; a row is a
 * list of text steps that navigation() turns into calls.
 */
#include "core/util/screen_tracker.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

class ScreenTrackerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ScreenTracker::reset(); }

    void navigation_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("current");
        // Each step: "push:NAME", "pop:NAME NOW ON TOP", "replace:NAME" or "remove".
        QTest::newRow("nothing shown yet") << QStringList{} << QString();
        QTest::newRow("push names the page") << QStringList{u"push:/login"_s} << u"/login"_s;
        QTest::newRow("pop back to home")
            << QStringList{u"push:/"_s, u"push:/meetings"_s, u"pop:/"_s} << u"/"_s;
        QTest::newRow("replace") << QStringList{u"push:/splash"_s, u"replace:/login"_s} << u"/login"_s;
        QTest::newRow("remove changes nothing") << QStringList{u"push:/"_s, u"remove"_s} << u"/"_s;
        // An empty name never overwrites the current one, so the page underneath is still
        // reported.
        QTest::newRow("unnamed page keeps the previous name")
            << QStringList{u"push:/"_s, u"push:"_s} << u"/"_s;
        // A pop reports the page now on top; with no name for it, "/doc" stays although that page
        // has gone.
        QTest::newRow("popping onto an unnamed page keeps the name")
            << QStringList{u"push:/"_s, u"push:/doc"_s, u"pop:"_s} << u"/doc"_s;
    }
    void navigation()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, current);
        for (const QString& step : steps) {
            // Takes everything after the first colon: "pop:/" gives "/", while "push:" and
            // "remove" give an empty text.
            const QString name = step.section(u':', 1);
            if (step.startsWith(u"push"_s))
                ScreenTracker::didPush(name);
            else if (step.startsWith(u"pop"_s))
                ScreenTracker::didPop(name);
            else if (step.startsWith(u"replace"_s))
                ScreenTracker::didReplace(name);
            else
                ScreenTracker::didRemove();
        }
        QCOMPARE(ScreenTracker::current(), current);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::ScreenTrackerTest)
#include "tst_screen_tracker.moc"
