#include "utilities/DataManager.h"

#include "ZUVEvent.h"

#include <QTimer>

void DataManager::CheckBaseStorage() {
    QTimer::singleShot(0, this, [this] { dispatchEvent(ZUVEvent(ZUVEvent::CONFIG_LOADED)); });
}
