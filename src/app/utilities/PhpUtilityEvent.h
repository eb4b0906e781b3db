#pragma once

#include "platform/NamedEvent.h"

// An answer of the content-server client; the answer itself is in the client's myJSON or myXML.
class PhpUtilityEvent : public NamedEvent<PhpUtilityEvent> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("PhpUtilityEvent");
    static inline const QString PXML_LOADED = QStringLiteral("PXml_Loaded");
    static inline const QString PXML_UPDATED = QStringLiteral("PXml_Updated");

    using NamedEvent::NamedEvent;
};
