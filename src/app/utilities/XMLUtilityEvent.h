#pragma once

#include "platform/NamedEvent.h"

// An XML text loaded and parsed by XMLUtil; the result is in XMLUtil::myXML.
class XMLUtilityEvent : public NamedEvent<XMLUtilityEvent> {
public:
    static inline const QString CLASS_NAME = QStringLiteral("XMLUtilityEvent");
    static inline const QString XML_LOADED = QStringLiteral("Xml_Loaded");

    using NamedEvent::NamedEvent;
};
