#pragma once

#include <QPointF>
#include <QString>
#include <memory>

class DisplayNode;
class Main;
class MainInterface;
class Stage;

// A window of the given size with the start-up object (not started) as the document object and a
// screen switcher on it, offline as no connectivity watch runs, whose overlays the tests open. The scene
// is active, so the field with the keyboard focus takes the keys typed. Time is virtual; the process-wide
// state starts empty and is cleared again when the fixture goes.
class OverlayFixture {
public:
    OverlayFixture(int width, int height);
    ~OverlayFixture();

    Stage* stage() const { return m_stage.get(); }
    Main* main() const { return m_main; }
    MainInterface* ui() const { return m_ui; }
    // Builds the switcher; the catalogue is set up before.
    void buildInterface();

    // Pointer input as the window delivers it, at a point of a node's own coordinates (its centre when
    // none is given).
    void press(DisplayNode* node) const;
    void tap(DisplayNode* node) const;
    void tap(DisplayNode* node, QPointF local) const;
    // A vertical drag from a window point, one step a display frame, then the release.
    void drag(QPointF from, double dy, int steps) const;
    void type(const QString& keys) const;
    void erase(int count) const;

private:
    std::unique_ptr<Stage> m_stage;
    Main* m_main;
    MainInterface* m_ui = nullptr;
};
