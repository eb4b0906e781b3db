#pragma once

#include "platform/DisplayNode.h"

#include <QMetaObject>
#include <QPointer>
#include <QRectF>
#include <QString>

class Event;
class PointerEvent;
class RectNode;
class Symbol;
class Timer;
class VideoConnection;
class VideoErrorEvent;
class VideoNode;
class VideoPlane;
class VideoPlaneEvent;
class VideoStatusEvent;
class VideoStream;
class VolumeEvent;
struct VideoMetaData;

// The video player of the video screen: streams one file progressively, sizes the video area to the
// window width when the metadata comes, and draws over the video a tap cover, a buffering icon and a
// control bar; after 15 s without metadata it shows a warning instead. It raises "Video Loaded" once.
// On devices the video lies on the window's video plane beneath the display; on the desktop it is a
// video view among the player's children. Everything is drawn HH below the player's top.
class SimpleStageVideo : public DisplayNode {
    Q_OBJECT
public:
    SimpleStageVideo(const QString& v, double h, bool nb = false);
    ~SimpleStageVideo() override;

    void init();
    void PauseVideo(bool IS_PAUSED);
    void MoveVideo(double n);
    void ResizeVideo(double w, double h);
    void SetupFullScreenControls(double width, double height);
    void MuteVideo(Event& event);
    void goClear();

    // The connection the stream is made on.
    VideoConnection* connection() const { return m_connection; }

    bool NO_BUFFER = false;
    double VW = 0;
    double VH = 0;
    double FILE_SIZE = 0;
    double movieTime = 0;
    double BAR_WIDTH = 0;
    Timer* afterTimer = nullptr;

private:
    bool isDesktop() const;
    bool isIOS() const;
    bool isActive() const { return !m_cleared && !m_givenUp; }

    void toggleStageVideo();
    void SetupVideo();
    void onAvailability(bool available);
    void startDesktopVideo();
    void makeStream();
    void listenToStream();
    void stopListeningToStream();
    void startFrameUpdates();
    void stopFrameUpdates();
    void onRenderState(VideoPlaneEvent& event);
    void releasePlane();
    void releaseView();
    void releaseStream();
    void dropAbortTimer();

    void testLoader(Event& event);
    void abortLoader(Event& event);
    void otherMetaHandler(const VideoMetaData& info);
    void metaDataHandler(const VideoMetaData& info);
    bool takeMetaData(const VideoMetaData& info);
    void placeCover(double x, double y, double width, double height, double iconHeight);
    void placeBufferIcon(double centreX);
    void SetupControls(double H);
    void layOutBar(double top, double height);
    void layOutTrack(double width);

    void goProgress();
    void startSeek(PointerEvent& event);
    void endSeek(Event& event);
    void onAfterSeek(Event& event);
    void onNetStatus(VideoStatusEvent& event);
    void onAsyncError(VideoErrorEvent& event);
    void onIOError(VideoErrorEvent& event);
    void playPause(PointerEvent& event);
    void volumeChangedHandler(VolumeEvent& event);
    void showCover(bool paused);
    void setControlsVisible(bool visible);
    void setBufferIconVisible(bool visible);
    bool dispatchVideoLoaded();
    double loadedFraction() const;

    QString VID_PATH;
    double HH;
    double sw;
    QString m_osType;
    bool vidPlaying = false;
    bool IS_SEEKING = false;
    bool AFTER_SEEK = false;
    Timer* abortTimer = nullptr;
    QRectF dragRect;

    VideoConnection* m_connection;
    QPointer<VideoStream> m_stream;
    QPointer<VideoNode> m_view;
    QPointer<VideoPlane> m_plane;
    RectNode* m_backing = nullptr;
    Symbol* m_cover;
    Symbol* m_bufferIcon;
    Symbol* m_controls = nullptr;
    Symbol* m_warning = nullptr;
    QMetaObject::Connection m_frameUpdates;
    bool m_awaitingAvailability = false;
    bool m_hadMetaData = false;
    bool m_givenUp = false;
    bool m_cleared = false;
    bool m_listeningToVolume = false;
};
