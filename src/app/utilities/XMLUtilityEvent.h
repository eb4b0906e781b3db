#pragma once

#include "platform/Event.h"

// An XML text loaded and parsed by XMLUtil; the result is in XMLUtil::myXML.
class XMLUtilityEvent : public Event {
public:
    static inline const QString XML_LOADED = QStringLiteral("Xml_Loaded");

    explicit XMLUtilityEvent(QString type, bool bubbles = false, bool cancelable = false);

    std::unique_ptr<Event> clone() const override;
    QString toString() const override;
};
