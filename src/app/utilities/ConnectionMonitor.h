#pragma once

#include "platform/EventDispatcher.h"

#include <QObject>

// Stand-in for the connectivity watch until it lands: always online, one status report.
class ConnectionMonitor : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    explicit ConnectionMonitor(QObject* parent = nullptr) : QObject(parent) {}
    void init();
    bool GetStatus() const { return true; }
};
