#pragma once

#include <QObject>

class QWidget;

// Paints a window at most once a display frame: the first change of a frame is drawn at once, and
// what changes after it in the same frame is drawn with the next frame, where a later paint would
// have covered it before the display showed it.
class PaintPacer : public QObject {
    Q_OBJECT
public:
    explicit PaintPacer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFrame();

    QWidget* m_window;
    quint64 m_paintedFrame;
    bool m_held = false;
};
