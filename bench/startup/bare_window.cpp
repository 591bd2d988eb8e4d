// The baselines for the start-up benchmark: a bare Qt Widgets program that opens an empty window of the
// same size and reports its first drawn frame the same way the real program does. With --text it also
// draws the splash page's title, which shows what the first text on screen costs (font set-up).
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {
class Window : public QWidget {
public:
    bool drawText = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (drawText) {
            QPainter painter(this);
            QFont title = font();
            title.setPointSize(22);
            title.setBold(true);
            painter.setFont(title);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Quorvel"));
        }
        if (_reported)
            return;
        _reported = true;
        std::fputs("quorvel: first frame\n", stdout);
        std::fflush(stdout);
    }

private:
    bool _reported = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.drawText = app.arguments().contains(QStringLiteral("--text"));
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.move(10, 10);
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
