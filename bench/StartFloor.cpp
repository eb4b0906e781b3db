// The floor of any start, started by bench_WarmStart as a process of its own: an empty 540 x 960
// window shown and painted once, and one request to the address on the command line. Once both are
// done it writes "floor complete" on its standard output and waits to be ended.
#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {
class PaintedWindow : public QWidget {
public:
    explicit PaintedWindow(std::function<void()> onPainted) : m_onPainted(std::move(onPainted)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (m_onPainted)
            std::exchange(m_onPainted, nullptr)();
    }

private:
    std::function<void()> m_onPainted;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: zuv-start-floor URL\n", stderr);
        return 2;
    }
    int waiting = 2;
    const auto oneDone = [&waiting] {
        if (--waiting > 0)
            return;
        std::puts("floor complete");
        std::fflush(stdout);
    };
    PaintedWindow window(oneDone);
    window.resize(540, 960);
    window.show();
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromLocal8Bit(argv[1]))));
    QObject::connect(reply, &QNetworkReply::finished, [reply, oneDone] {
        reply->readAll();
        oneDone();
    });
    return QApplication::exec();
}
