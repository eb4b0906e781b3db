#pragma once

#include "../platform/VideoStreamDouble.h"

#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "platform/Stage.h"
#include "platform/Symbol.h"
#include "platform/VideoConnection.h"
#include "utilities/SimpleStageVideo.h"

#include <QPointer>
#include <memory>

// A window of a given size and system, with the host's scrolling content one header height below
// its top, and every stream a double (or, with Streams::Real, on libmpv).
struct PlayerWindow {
    static constexpr double HEADER = 100;
    enum class Streams { Doubles, Real };

    Stage stage;
    DisplayNode* content = new DisplayNode;
    QPointer<VideoStreamDouble> stream;
    int streamsMade = 0;

    PlayerWindow(QSize size, const QString& os, Streams streams = Streams::Doubles) : stage(size) {
        using G = GlobalVarContainer;
        G::MainStage = &stage;
        G::ScreenW = size.width();
        G::ScreenH = size.height();
        G::HEADER_HEIGHT = HEADER;
        G::OS_TYPE = os;
        stage.root()->addChild(content);
        content->setY(HEADER);
        VideoConnection::setStreamFactory({});
        if (streams == Streams::Doubles)
            VideoConnection::setStreamFactory([this](QObject* parent) {
                stream = new VideoStreamDouble(parent);
                ++streamsMade;
                return stream;
            });
    }
    ~PlayerWindow() {
        VideoConnection::setStreamFactory({});
        GlobalVarContainer::MainStage = nullptr;
    }
};

// A player built, listened to, started and added as the video screen does.
struct HostedPlayer {
    static constexpr double HH = 150;

    std::unique_ptr<SimpleStageVideo> video;
    int loaded = 0;

    HostedPlayer(PlayerWindow& window, const QString& address = QStringLiteral("http://127.0.0.1/v.mp4"),
                 bool noBuffer = false)
        : video(std::make_unique<SimpleStageVideo>(address, HH, noBuffer)) {
        video->addEventListener(ZUVEvent::VIDEO_LOADED, &loaded, [this](Event&) { ++loaded; });
        video->init();
        window.content->addChild(video.get());
    }

    Symbol* child(const char* name) const { return static_cast<Symbol*>(video->childByName(name)); }
    Symbol* controls() const { return child("VideoControls"); }
    // A part of the control bar: a drawing or a symbol.
    DisplayNode* controlPart(const char* name) const {
        return controls()->childByName(QString::fromLatin1(name));
    }
    Symbol* controlSymbol(const char* name) const { return qobject_cast<Symbol*>(controlPart(name)); }
    Symbol* cover() const { return child("VideoPlayCover"); }
    Symbol* bufferIcon() const { return child("BufferIcon"); }
};
