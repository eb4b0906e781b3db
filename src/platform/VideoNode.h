#pragma once

#include "platform/DisplayNode.h"

#include <QPointer>

class VideoStream;

// A video view in the display tree: shows the frames of the attached stream in its rectangle, drawn
// at the rectangle's size in the window.
class VideoNode : public DisplayNode {
    Q_OBJECT
public:
    static constexpr qreal DEFAULT_WIDTH = 320;
    static constexpr qreal DEFAULT_HEIGHT = 240;

    explicit VideoNode(DisplayNode* parent = nullptr);
    ~VideoNode() override;

    // Another stream, or none, replaces the attached one.
    void attachStream(VideoStream* stream);
    VideoStream* stream() const { return m_stream; }

    void setSize(qreal width, qreal height);
    // Stops showing the picture shown now; the next frame of an attached stream shows again.
    void clear();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void detachStream();
    void onFrameChanged();
    void updateFrameSize();

    QPointer<VideoStream> m_stream;
    QRectF m_rect{0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
    bool m_cleared = false;
};
