// Feeds the meeting's video views synthetic frames, offscreen: nine camera tiles (640 x 360 at 30 frames
// a second, each view 320 x 180, covered) and one shared screen (1920 x 1080 at 15, letterboxed in
// 960 x 600), as the engine delivers them: RGB pictures made off the interface thread. The baseline, in
// the same run, is a bare widget per view that keeps the newest picture of its sink and draws it with
// QPainter::drawImage, scaled and placed as the toolkit's own aspect-ratio scaling places it. Each scene runs
// for the given seconds, ours and bare alternating, for the given rounds. Prints the medians of the CPU time
// per shown frame ("tiles ratio", "screen ratio": ours / bare) and of the frames shown ("shown ratio": bare /
// ours); the goal is at most 1.3 for each.
//
//   QT_QPA_PLATFORM=offscreen bench_video_tiles [seconds=10] [rounds=5]

#include "core/platform/web_rtc.h"
#include "features/media/ui/video_track_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// A video track whose frames the bench hands to its sink, as the engine does on the interface thread.
class BenchVideoTrack : public VideoStreamTrack {
public:
    QString id() const override { return u"bench"_s; }
    bool enabled() const override { return true; }
    void setEnabled(bool) override {}
    void stop() override {}
    QString deviceId() const override { return {}; }

    void push(const QImage& frame) { _present(frame); }
};

// The plainest view: the newest frame of its sink, painted into the whole widget; like ours, it counts
// the frames it takes.
class BareVideoWidget : public QWidget {
public:
    BareVideoWidget(Qt::AspectRatioMode mode, QWidget* parent) : QWidget(parent), _mode(mode)
    {
        connect(&sink, &VideoFrameSink::frameArrived, this, [this](const QImage& frame) {
            _frame = frame;
            ++shown;
            update();
        });
    }
    VideoFrameSink sink;
    qint64 shown = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (_mode == Qt::KeepAspectRatio)
            p.fillRect(rect(), Qt::black);
        if (_frame.isNull())
            return;
        QRectF target(QPointF(), QSizeF(_frame.size()).scaled(QSizeF(size()), _mode));
        target.moveCenter(QRectF(rect()).center());
        p.drawImage(target, _frame);
    }

private:
    Qt::AspectRatioMode _mode;
    QImage _frame;
};

// A few frames of a size in the engine's format (opaque RGB32), each a different picture.
std::vector<QImage> framesOf(QSize size, int count)
{
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 47) % 360, 160, 200));
        QPainter p(&image);
        p.fillRect(QRect((i * size.width() / count), 0, size.width() / 8, size.height()), Qt::white);
        p.end();
        frames.push_back(image);
    }
    return frames;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Scene {
    int views;
    QSize frameSize;
    int fps;
    QSize viewSize;
    bool letterboxed;
};

struct Outcome {
    double cpuPerFrame = 0;
    qint64 shown = 0;
};

// Runs one scene for `seconds` with our views (`ours`) or bare ones, and measures it.
Outcome run(const Scene& scene, bool ours, double seconds)
{
    const std::vector<QImage> frames = framesOf(scene.frameSize, 8);
    QWidget window;
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    std::vector<std::shared_ptr<BenchVideoTrack>> tracks;
    std::vector<VideoTrackView*> views;
    std::vector<BareVideoWidget*> bare;
    const int columns = scene.views > 1 ? 3 : 1;
    for (int i = 0; i < scene.views; ++i) {
        QWidget* view = nullptr;
        auto track = std::make_shared<BenchVideoTrack>();
        if (ours) {
            auto* v = new VideoTrackView(
                scene.letterboxed ? VideoTrackView::Fit::contain : VideoTrackView::Fit::cover, &window);
            v->setTrack(track);
            views.push_back(v);
            view = v;
        } else {
            auto* b = new BareVideoWidget(
                scene.letterboxed ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding, &window);
            track->setVideoSink(&b->sink);
            bare.push_back(b);
            view = b;
        }
        view->setFixedSize(scene.viewSize);
        grid->addWidget(view, i / columns, i % columns);
        tracks.push_back(track);
    }
    window.show();
    QCoreApplication::processEvents();

    int next = 0;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const QImage& frame = frames[size_t(next++ % int(frames.size()))];
        for (const auto& track : tracks)
            track->push(frame);
    });
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    const double before = cpuSeconds();
    feed.start(1000 / scene.fps);
    loop.exec();
    feed.stop();
    QCoreApplication::processEvents();
    const double used = cpuSeconds() - before;

    Outcome outcome;
    for (VideoTrackView* v : views)
        outcome.shown += v->framesShown();
    for (BareVideoWidget* b : bare)
        outcome.shown += b->shown;
    outcome.cpuPerFrame = outcome.shown > 0 ? used / double(outcome.shown) : 0;
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int rounds = std::max(5, argc > 2 ? std::atoi(argv[2]) : 5);
    const Scene tiles{9, {640, 360}, 30, {320, 180}, false};
    const Scene screen{1, {1920, 1080}, 15, {960, 600}, true};

    std::vector<double> tileRatios;
    std::vector<double> screenRatios;
    std::vector<double> shownRatios;
    for (int r = 0; r < rounds; ++r) {
        // Alternating which goes first, so that neither gains from a warm machine.
        const bool oursFirst = r % 2 == 0;
        Outcome oursTiles, bareTiles, oursScreen, bareScreen;
        if (oursFirst) {
            oursTiles = run(tiles, true, seconds);
            bareTiles = run(tiles, false, seconds);
            oursScreen = run(screen, true, seconds);
            bareScreen = run(screen, false, seconds);
        } else {
            bareTiles = run(tiles, false, seconds);
            oursTiles = run(tiles, true, seconds);
            bareScreen = run(screen, false, seconds);
            oursScreen = run(screen, true, seconds);
        }
        tileRatios.push_back(oursTiles.cpuPerFrame / std::max(1e-9, bareTiles.cpuPerFrame));
        screenRatios.push_back(oursScreen.cpuPerFrame / std::max(1e-9, bareScreen.cpuPerFrame));
        shownRatios.push_back(double(bareTiles.shown + bareScreen.shown) /
                              double(std::max<qint64>(1, oursTiles.shown + oursScreen.shown)));
        std::printf("round %d: tiles %lld/%lld shown (ours/bare), %.3f/%.3f ms a frame; screen %lld/%lld "
                    "shown, %.3f/%.3f ms a frame\n",
                    r + 1, static_cast<long long>(oursTiles.shown), static_cast<long long>(bareTiles.shown),
                    oursTiles.cpuPerFrame * 1000, bareTiles.cpuPerFrame * 1000,
                    static_cast<long long>(oursScreen.shown), static_cast<long long>(bareScreen.shown),
                    oursScreen.cpuPerFrame * 1000, bareScreen.cpuPerFrame * 1000);
        std::fflush(stdout);
    }
    std::printf("tiles ratio %.2f\n", median(tileRatios));
    std::printf("screen ratio %.2f\n", median(screenRatios));
    std::printf("shown ratio %.2f\n", median(shownRatios));
    return 0;
}
