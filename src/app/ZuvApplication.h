#pragma once

#include "platform/Settings.h"

#include <memory>

class Main;
class Stage;

// One run of the app: the settings applied, the window and the start-up object on it. The executable
// and the end-to-end tests start the app through it alike.
class ZuvApplication {
public:
    explicit ZuvApplication(const Settings& settings);
    ~ZuvApplication();

    // Shows the window; its first size starts the app.
    void show();

    Stage* stage() const { return m_stage.get(); }
    Main* main() const { return m_main; }

private:
    static void applySettings(const Settings& settings);

    std::unique_ptr<Stage> m_stage;
    Main* m_main;
};
