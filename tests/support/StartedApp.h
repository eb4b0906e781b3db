#pragma once

#include <QObject>
#include <QString>
#include <memory>

class Main;
class Stage;

// The app started in this process as the platform starts it: a window, the start-up object on it and
// the window's first size, with the process-wide state fresh. Its requests go to the server at path,
// its probe to probe, its files under root. Time is virtual: advance moves it on step by step and
// stands still while a poll of the probe, due 10 s after each report, waits for its real answer.
class StartedApp : public QObject {
public:
    StartedApp(const QString& runtime, const QString& path, const QString& probe, const QString& root);
    ~StartedApp() override;

    Stage* stage() const { return m_stage.get(); }
    Main* main() const { return m_main; }

    // Reports of the connectivity watch so far.
    int reports() const { return m_reports; }
    // Waits (in real time) for the next report.
    bool waitForReport();
    // Waits for the storage set-up, the first report and, online, the catalogue: an interface exists.
    bool waitForInterface();
    // Polls the probe at once, as a change of the device's network makes the watch do, and waits for
    // the report.
    bool askProbeNow();
    bool advance(double ms);
    // Moves the clock on, letting answers in between its steps, until an interface exists; false when
    // none does after ms of the clock. Resends paced on the clock go out meanwhile.
    bool advanceUntilInterface(double ms);

private:
    void watchReports();

    std::unique_ptr<Stage> m_stage;
    Main* m_main;
    int m_reports = 0;
    double m_lastReportAt = 0;
};
