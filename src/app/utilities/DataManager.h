#pragma once

#include "platform/EventDispatcher.h"

#include <QObject>

// Stand-in for the storage manager until local storage lands: reports its storage ready.
class DataManager : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    explicit DataManager(QObject* parent = nullptr) : QObject(parent) {}
    void CheckBaseStorage();
};
