#pragma once

#include "GlobalVarContainer.h"
#include "ZUVEvent.h"
#include "utilities/DataManager.h"

#include <QTest>
#include <memory>

// A start's storage set-up up to its "Config Loaded": a data manager, made DATAMANAGER, or none when
// "Config Loaded" does not come within 5 s.
inline std::unique_ptr<DataManager> startDataManager() {
    auto data = std::make_unique<DataManager>();
    GlobalVarContainer::DATAMANAGER = data.get();
    bool configLoaded = false;
    data->addEventListener(ZUVEvent::CONFIG_LOADED, &configLoaded,
                           [&configLoaded](Event&) { configLoaded = true; });
    data->CheckBaseStorage();
    const bool loaded = QTest::qWaitFor([&configLoaded] { return configLoaded; }, 5000);
    data->removeEventListener(ZUVEvent::CONFIG_LOADED, &configLoaded);
    return loaded ? std::move(data) : nullptr;
}
