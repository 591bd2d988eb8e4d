#include "core/platform/video_frame_sink.h"
#include "core/platform/web_rtc.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace quorvel;

namespace {

// A video track whose frames the test hands over; it counts how often its sink changed.
class SinkCountingTrack : public VideoStreamTrack {
public:
    QString id() const override { return QStringLiteral("counted"); }
    bool enabled() const override { return true; }
    void setEnabled(bool) override {}
    void stop() override {}
    QString deviceId() const override { return {}; }

    void push(const QImage& frame) { _present(frame); }
    int sinkChanges = 0;

private:
    void _videoSinkChanged() override { ++sinkChanges; }
};

QImage pictureOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class VideoFrameSinkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A track feeds one sink at a time; a sink that no longer has the track cannot end the delivery to
    // the one that took it, and the one that has it can.
    void aTrackFeedsTheSinkThatTookItLast()
    {
        SinkCountingTrack track;
        VideoFrameSink first;
        VideoFrameSink second;
        QSignalSpy toFirst(&first, &VideoFrameSink::frameArrived);
        QSignalSpy toSecond(&second, &VideoFrameSink::frameArrived);

        track.setVideoSink(&first);
        track.setVideoSink(&second);
        track.push(pictureOf({8, 4}, Qt::red));
        QCOMPARE(toFirst.size(), 0);
        QCOMPARE(toSecond.size(), 1);
        QCOMPARE(toSecond.first().first().value<QImage>().pixelColor(3, 2), QColor(Qt::red));

        track.releaseVideoSink(&first);
        QCOMPARE(track.videoSink(), &second);
        QCOMPARE(track.sinkChanges, 2);
        track.releaseVideoSink(nullptr);
        QCOMPARE(track.videoSink(), &second);

        track.releaseVideoSink(&second);
        QCOMPARE(track.videoSink(), nullptr);
        QCOMPARE(track.sinkChanges, 3);
        track.push(pictureOf({8, 4}, Qt::green));
        QCOMPARE(toSecond.size(), 1);
    }

    // A destroyed sink ends the delivery: frames after it go nowhere.
    void aDestroyedSinkReceivesNothing()
    {
        SinkCountingTrack track;
        auto sink = std::make_unique<VideoFrameSink>();
        track.setVideoSink(sink.get());
        sink.reset();
        QCOMPARE(track.videoSink(), nullptr);
        track.push(pictureOf({8, 4}, Qt::red));
    }

    // From another thread a frame arrives on the sink's own thread, in order; one presented to a sink
    // destroyed before it arrives is dropped.
    void framesFromAnotherThreadArriveOnTheSinksThread()
    {
        VideoFrameSink sink;
        QList<QColor> colours;
        bool onSinkThread = true;
        connect(&sink, &VideoFrameSink::frameArrived, this, [&](const QImage& frame) {
            onSinkThread = onSinkThread && QThread::currentThread() == sink.thread();
            colours << frame.pixelColor(0, 0);
        });
        std::unique_ptr<QThread> sender(QThread::create([&sink] {
            for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
                sink.present(pictureOf({8, 4}, colour));
        }));
        sender->start();
        QVERIFY(sender->wait(10000));
        QTRY_COMPARE(colours.size(), 3);
        QVERIFY(onSinkThread);
        QCOMPARE(colours, (QList<QColor>{Qt::red, Qt::green, Qt::blue}));

        auto doomed = std::make_unique<VideoFrameSink>();
        int doomedFrames = 0;
        connect(doomed.get(), &VideoFrameSink::frameArrived, this, [&doomedFrames] { ++doomedFrames; });
        std::unique_ptr<QThread> late(QThread::create([&doomed] {
            doomed->present(pictureOf({8, 4}, Qt::red));
        }));
        late->start();
        QVERIFY(late->wait(10000));
        doomed.reset();
        QCoreApplication::processEvents();
        QCOMPARE(doomedFrames, 0);
    }
};

QTEST_GUILESS_MAIN(VideoFrameSinkTest)
#include "tst_video_frame_sink.moc"
