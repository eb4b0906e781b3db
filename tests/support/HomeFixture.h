#pragma once

#include "VideoData.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class MainInterface;
class Stage;

// What the home screen and its parts read, set up without the start-up: a window of the given size
// and its width and height in the process-wide state, a screen switcher on it (offline, as no
// connectivity watch runs: it hears the screens the parts open), the content server's base URL, a
// client for it and the picture cache in a temporary folder. Time is virtual. The catalogue lists
// start empty; the state is cleared again when the fixture goes.
class HomeFixture {
public:
    HomeFixture(const QString& path, int width, int height);
    ~HomeFixture();

    Stage* stage() const { return m_stage.get(); }
    MainInterface* ui() const { return m_ui; }

    // A catalogue record; thumbnail is a picture path under the server's uploads.
    static VideoDataPtr record(double id, const QString& thumbnail, double category = 0, double segment = 0,
                               const QString& title = QString());
    // Runs the event loop (the network's answers, picture decoding) until done holds.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000);

private:
    QTemporaryDir m_cache;
    std::unique_ptr<Stage> m_stage;
    MainInterface* m_ui;
};
