#pragma once

#include "platform/Event.h"

// An answer of the content-server client; the answer itself is in the client's myJSON or myXML.
class PhpUtilityEvent : public Event {
public:
    static inline const QString PXML_LOADED = QStringLiteral("PXml_Loaded");
    static inline const QString PXML_UPDATED = QStringLiteral("PXml_Updated");

    explicit PhpUtilityEvent(QString type, bool bubbles = false, bool cancelable = false);

    std::unique_ptr<Event> clone() const override;
    QString toString() const override;
};
