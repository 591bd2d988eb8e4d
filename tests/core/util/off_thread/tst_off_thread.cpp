#include "core/diag/diag_log.h"
#include "core/util/off_thread.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvel {

class OffThreadTest : public QObject {
    Q_OBJECT

private slots:
    void init() { DiagLog::instance().clear(); }

    void resultAndFailureComeBack()
    {
        const QThread* ui = QThread::currentThread();
        const std::function<const QThread*()> where = [] { return QThread::currentThread(); };
        QVERIFY(testing::waitTask(offThread(where)) != ui);

        const std::function<int()> failing = []() -> int { throw std::invalid_argument("not a number"); };
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, testing::waitTask(offThread(failing)));
    }

    // Lines a worker writes reach the log in their order, through the interface thread, a slice at a
    // time; all of them are in before the work's result is handed back.
    void workersLinesAreInBeforeItsResult()
    {
        const std::function<int()> work = [] {
            for (int i = 0; i < 450; ++i)
                diag(u"work"_s, u"step"_s, QString::number(i));
            return 7;
        };
        QCOMPARE(testing::waitTask(offThread(work)), 7);
        const QStringList lines = DiagLog::instance().lines();
        QCOMPARE(lines.size(), 450);
        for (int i = 0; i < 450; ++i)
            QVERIFY2(lines[i].endsWith(u"[work]  step  "_s + QString::number(i)), qPrintable(lines[i]));
    }

    // Of more lines than the log keeps, only those it keeps are added: the older ones never reach it.
    void linesTheLogWouldDropAreNotAdded()
    {
        const int written = int(DiagLog::kMaxLines) + 1500;
        QThread* worker = QThread::create([] {
            for (int i = 0; i < written; ++i)
                diag(u"work"_s, u"step"_s, QString::number(i));
        });
        worker->start();
        worker->wait();
        delete worker;
        const qint64 before = DiagLog::instance().changeCount();
        testing::waitTask(diagCaughtUp());
        QCOMPARE(DiagLog::instance().changeCount() - before, qint64(DiagLog::kMaxLines));
        const QStringList lines = DiagLog::instance().lines();
        QCOMPARE(lines.size(), DiagLog::kMaxLines);
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].endsWith(u"[work]  step  "_s + QString::number(1500 + i)),
                     qPrintable(lines[i]));
    }

    // A worker's line carries the time it was written, not the time the interface thread got to it.
    void workersLinesCarryTheTimeTheyWereWritten()
    {
        QTime written;
        QThread* worker = QThread::create([&written] {
            written = QTime::currentTime();
            diag(u"work"_s, u"step"_s);
        });
        worker->start();
        worker->wait();
        delete worker;
        QThread::msleep(1500); // the interface thread is busy elsewhere meanwhile
        testing::waitTask(diagCaughtUp());
        const QString line = DiagLog::instance().lines().constLast();
        const QTime at = QTime::fromString(line.left(12), u"HH:mm:ss.zzz"_s);
        QVERIFY2(at.isValid(), qPrintable(line));
        constexpr int kDayMs = 24 * 3600 * 1000;
        const int apart = (written.msecsTo(at) + kDayMs) % kDayMs; // across midnight too
        QVERIFY2(apart < 1000 || apart > kDayMs - 1000, qPrintable(line));
    }

    // A line written on the interface thread while a worker's lines wait is not held back behind them,
    // and waiting for the log to catch up ends at once when nothing waits.
    void interfaceLinesAreNotHeldBack()
    {
        QThread* worker = QThread::create([] {
            for (int i = 0; i < 300; ++i)
                diag(u"work"_s, u"step"_s, QString::number(i));
        });
        worker->start();
        worker->wait();
        diag(u"ui"_s, u"now"_s);
        QVERIFY(DiagLog::instance().lines().first().endsWith(u"[ui]  now"_s));
        testing::waitTask(diagCaughtUp());
        QCOMPARE(DiagLog::instance().size(), 301);
        QVERIFY(DiagLog::instance().lines().last().endsWith(u"[work]  step  299"_s));
        testing::waitTask(diagCaughtUp());
        delete worker;
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::OffThreadTest)
#include "tst_off_thread.moc"
