/*
 * Checks that one ssCrumb() call reaches three places: a log file in the temporary folder, stderr
 * and DiagLog. init() points TMPDIR at a fresh folder and empties DiagLog, so the line counts in a
 * test cover that test alone. The tests write steps, read the file back through fileLines() and
 * compare it with what StderrCapture and DiagLog hold. They cover order, masking, the move of a
 * full file to a ".1" name, and a temporary folder that does not exist.
 */
#include "core/diag/diag_log.h"
#include "features/media/media_step_log.h"
#include "stderr_capture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// A file that can't be opened gives an empty list. One final line break is dropped, so "a\nb\n"
// gives two entries and a size check counts real lines.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

} // namespace

class MediaStepLogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stepTime_data();
    void stepTime();
    void stepsGoThreeWaysInOrder();
    void secretsAreMasked();
    void fullFileMovesAside();
    void unwritableFolderKeepsTheOtherLines();

private:
    QString _logPath() const { return _folder->filePath(QString::fromLatin1(kMediaStepLogName)); }

    // Held by pointer so that init() can make a new folder per test and cleanup() can delete it at
    // a fixed moment.
    std::unique_ptr<QTemporaryDir> _folder;
    QByteArray _savedTmp;
};

void MediaStepLogTest::init()
{
    _folder = std::make_unique<QTemporaryDir>();
    _savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", _folder->path().toLocal8Bit());
    // Stops the test here if Qt doesn't take its temporary folder from TMPDIR, since _logPath()
    // would then look in the wrong place.
    QCOMPARE(QDir::tempPath(), QDir(_folder->path()).canonicalPath());
    DiagLog::instance().clear();
}

void MediaStepLogTest::cleanup()
{
    qputenv("TMPDIR", _savedTmp);
    _folder.reset();
}

// The micros follow the three millisecond digits, padded to three places: 104 ms and 7 give
// ".104007". Zero adds no digits at all, which leaves ".104".
void MediaStepLogTest::stepTime_data()
{
    QTest::addColumn<int>("micros");
    QTest::addColumn<QString>("expected");
    QTest::newRow("microseconds") << 512 << u"2026-03-04T09:15:27.104512"_s;
    QTest::newRow("leading zeros kept") << 7 << u"2026-03-04T09:15:27.104007"_s;
    QTest::newRow("whole milliseconds") << 0 << u"2026-03-04T09:15:27.104"_s;
}

void MediaStepLogTest::stepTime()
{
    QFETCH(int, micros);
    QFETCH(QString, expected);
    const QDateTime local(QDate(2026, 3, 4), QTime(9, 15, 27, 104));
    QCOMPARE(mediaStepTime(local, micros), expected);
}

void MediaStepLogTest::stepsGoThreeWaysInOrder()
{
    QStringList steps;
    // The number at the end makes a lost, doubled or swapped line show up in the comparison by
    // index.
    for (int i = 0; i < 40; ++i)
        steps << u"cam.setEnabled BEGIN next=true #%1"_s.arg(i);
    QString console;
    {
        testing::StderrCapture capture;
        for (const QString& step : std::as_const(steps))
            ssCrumb(step);
        console = capture.text();
    }

    const QStringList lines = fileLines(_logPath());
    QCOMPARE(lines.size(), steps.size());
    // The microsecond group is optional because a step may fall on a whole millisecond. The step's
    // text is therefore group 2, whether or not group 1 matched.
    const QRegularExpression shape(uR"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?  (.*)$)"_s);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = shape.match(lines[i]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
        QCOMPARE(m.captured(2), steps[i]);
    }
    QVERIFY(console.contains(u"[QUORVEL screenshare] cam.setEnabled BEGIN next=true #0\n"_s));
    QVERIFY(console.contains(u"[QUORVEL screenshare] cam.setEnabled BEGIN next=true #39\n"_s));
    const QStringList diagLines = DiagLog::instance().lines();
    QCOMPARE(diagLines.size(), steps.size());
    QVERIFY2(diagLines.first().endsWith(u"  [screenshare]  step  cam.setEnabled BEGIN next=true #0"_s),
             qPrintable(diagLines.first()));
    // The masked bits must be empty: owner-only permissions pass, while a file that the group or
    // others can read fails.
    QCOMPARE(QFile::permissions(_logPath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
}

void MediaStepLogTest::secretsAreMasked()
{
    testing::StderrCapture capture;
    ssCrumb(u"join url=wss://m token=abc123secret"_s);
    QVERIFY(!fileLines(_logPath()).join(u'\n').contains(u"abc123secret"_s));
    // The key stays readable and its value alone is replaced.
    QVERIFY(fileLines(_logPath()).first().endsWith(u"token=***"_s));
    QVERIFY(!DiagLog::instance().dump().contains(u"abc123secret"_s));
    QVERIFY(!capture.text().contains(u"abc123secret"_s));
}

void MediaStepLogTest::fullFileMovesAside()
{
    {
        // The inner block closes the file, so all its bytes are on disk before ssCrumb() runs.
        QFile file(_logPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Exactly the limit, not one byte more: a file of this size must already be moved before
        // the next line is written.
        file.write(QByteArray(kMediaStepLogLimit, 'x'));
    }
    testing::StderrCapture capture;
    ssCrumb(u"after the limit"_s);
    QCOMPARE(QFileInfo(_logPath() + u".1"_s).size(), kMediaStepLogLimit);
    const QStringList lines = fileLines(_logPath());
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(u"  after the limit"_s));
    // The new file is far below the limit, so this line joins it and the moved file keeps its
    // size.
    ssCrumb(u"next"_s);
    QCOMPARE(fileLines(_logPath()).size(), 2);
    QCOMPARE(QFileInfo(_logPath() + u".1"_s).size(), kMediaStepLogLimit);
}

void MediaStepLogTest::unwritableFolderKeepsTheOtherLines()
{
    const QString gone = _folder->filePath(u"missing/folder"_s);
    qputenv("TMPDIR", gone.toLocal8Bit());
    // Nothing may land in the current folder instead.
    const QString savedCurrent = QDir::currentPath();
    // The current folder becomes the empty test folder, so a file written to a relative path would
    // appear in the entryList() check below.
    QVERIFY(QDir::setCurrent(_folder->path()));
    // Runs on an early return from a failed check too, and before cleanup() deletes the folder
    // that is current until then.
    auto restore = qScopeGuard([&] { QDir::setCurrent(savedCurrent); });
    testing::StderrCapture capture;
    ssCrumb(u"share tapped"_s);
    QVERIFY(!QFile::exists(gone));
    QCOMPARE(QDir(_folder->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(capture.text().contains(u"[QUORVEL screenshare] share tapped"_s));
    QVERIFY(DiagLog::instance().dump().endsWith(u"[screenshare]  step  share tapped"_s));
}

QTEST_GUILESS_MAIN(MediaStepLogTest)
#include "tst_media_step_log.moc"
