#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class Main;
class Stage;

// A Main with its image worker wired as its set-up wires it, without the rest of the start-up (no
// storage, no connectivity watch, no requests), and the app's cache folder in a temporary folder.
// The Main is MainBase while the fixture lives.
class ImageWorkerFixture {
public:
    ImageWorkerFixture();
    ~ImageWorkerFixture();

    Main& main() const { return *m_main; }
    QString cacheFile(const QString& key) const;
    // Runs the event loop until no "SaveImage" command is outstanding.
    bool waitUntilIdle(int timeoutMs = 10000) const;

private:
    QTemporaryDir m_root;
    std::unique_ptr<Stage> m_stage;
    Main* m_main;
};
