#pragma once

#include <QGraphicsView>

class Stage;

// The window's widget: shows the stage's scene one pixel to one unit and hands pointer input,
// resizes and activation to the stage.
class StageView : public QGraphicsView {
    Q_OBJECT
public:
    StageView(Stage* stage, QGraphicsScene* scene);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    Stage* m_stage;
};
