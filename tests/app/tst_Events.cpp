/*
 * Checks the names, defaults, copies and text form of the five event classes. Factories hide the
 * concrete class behind the base Event, so one test body runs over all classes as rows of a table.
 * A last case sends an event through a dispatcher and reads its text while it is being delivered.
 */
#include "ZUVEvent.h"
#include "platform/EventDispatcher.h"
#include "utilities/JSON_UtilityEvent.h"
#include "utilities/LoadedImageEvent.h"
#include "utilities/PhpUtilityEvent.h"
#include "utilities/XMLUtilityEvent.h"

#include <QTest>
#include <functional>

using Factory = std::function<std::unique_ptr<Event>(const QString&, bool, bool)>;
using DefaultFactory = std::function<std::unique_ptr<Event>(const QString&)>;
// Qt Test passes table columns through QVariant, which needs these types declared at global scope.
// The aliases also keep the commas of the template arguments away from the macro, which would take
// them as separate arguments.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(DefaultFactory)

namespace {
// The std::function return type turns the unique_ptr to E into one to Event, so E has to derive
// from Event.
template <class E> Factory factory() {
    return [](const QString& type, bool bubbles, bool cancelable) {
        return std::make_unique<E>(type, bubbles, cancelable);
    };
}
// Leaves out both flags, so the event shows the defaults of its own constructor.
template <class E> DefaultFactory defaultFactory() {
    return [](const QString& type) { return std::make_unique<E>(type); };
}
template <class E> bool isA(const Event* event) {
    return dynamic_cast<const E*>(event) != nullptr;
}
} // namespace

class tst_Events : public QObject {
    Q_OBJECT
private slots:
    void typeNames() {
        // Compared by position with the literal texts below, so a new name must be added at the
        // same place in both lists.
        const QStringList zuv{
            ZUVEvent::SETUP_COMPLETE,    ZUVEvent::VIEW_ALL,           ZUVEvent::VIDEO_SAVED,
            ZUVEvent::SLIDER_LOADED,     ZUVEvent::CONFIG_LOADED,      ZUVEvent::SECTION_LOADED,
            ZUVEvent::SCREEN_LOADED,     ZUVEvent::VIDEO_SELECTED,     ZUVEvent::DATA_UPDATE,
            ZUVEvent::VIDEO_LOADED,      ZUVEvent::TAXONOMY_SELECTED,  ZUVEvent::CLOSE_SCREEN,
            ZUVEvent::DOWNLOAD_COMPLETE, ZUVEvent::NET_STATUS_CHANGED, ZUVEvent::VIDEO_UNLIKED};
        QCOMPARE(zuv, QStringList({"Setup Complete", "View All", "Video Saved", "Slider Loaded",
                                   "Config Loaded", "Section Loaded", "Screen Loaded", "Video Selected",
                                   "Data Update", "Video Loaded", "Taxonomy Selected", "Close Screen",
                                   "Download Complete", "Net Status Changed", "Video Unliked"}));
        // The spelling differs between the classes, as in "PXml_Loaded", "JSON_Loaded" and
        // "Xml_Loaded", so each text is given in full.
        QCOMPARE(PhpUtilityEvent::PXML_LOADED, QString("PXml_Loaded"));
        QCOMPARE(PhpUtilityEvent::PXML_UPDATED, QString("PXml_Updated"));
        QCOMPARE(JSON_UtilityEvent::JSON_LOADED, QString("JSON_Loaded"));
        QCOMPARE(XMLUtilityEvent::XML_LOADED, QString("Xml_Loaded"));
        QCOMPARE(LoadedImageEvent::LOADED_IMAGE_COMPLETE, QString("Loaded_Image_Complete"));
        QCOMPARE(LoadedImageEvent::SHOW_PROGRESS, QString("Show_Progress"));
        QCOMPARE(LoadedImageEvent::LOADER_TIMEOUT, QString("Loader_Timeout"));
    }

    void cloneAndTextForm_data() {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<DefaultFactory>("makeDefault");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("bubblesByDefault");
        QTest::newRow("ZUVEvent") << factory<ZUVEvent>() << defaultFactory<ZUVEvent>() << "ZUVEvent" << false;
        QTest::newRow("PhpUtilityEvent")
            << factory<PhpUtilityEvent>() << defaultFactory<PhpUtilityEvent>() << "PhpUtilityEvent" << false;
        QTest::newRow("JSON_UtilityEvent")
            << factory<JSON_UtilityEvent>() << defaultFactory<JSON_UtilityEvent>() << "JSON_UtilityEvent"
            << false;
        QTest::newRow("XMLUtilityEvent")
            << factory<XMLUtilityEvent>() << defaultFactory<XMLUtilityEvent>() << "XMLUtilityEvent" << false;
        // The one class of the five that bubbles unless told otherwise.
        QTest::newRow("LoadedImageEvent") << factory<LoadedImageEvent>() << defaultFactory<LoadedImageEvent>()
                                          << "LoadedImageEvent" << true;
    }
    void cloneAndTextForm() {
        QFETCH(Factory, make);
        QFETCH(DefaultFactory, makeDefault);
        QFETCH(QString, className);
        QFETCH(bool, bubblesByDefault);

        const auto plain = makeDefault("T");
        QCOMPARE(plain->bubbles(), bubblesByDefault);
        QVERIFY(!plain->cancelable());

        // The first pair sets the type for the braces after it. Both flags off is left out here;
        // the default event above covers that for the classes that do not bubble by default.
        for (const auto& [bubbles, cancelable] : {std::pair{true, false}, {false, true}, {true, true}}) {
            const auto original = make("Some Type", bubbles, cancelable);
            const auto copy = original->clone();
            // typeid on the dereferenced pointers gives the real classes, so a class that
            // inherited clone() from a base building another type would fail here.
            QCOMPARE(typeid(*copy), typeid(*original));
            QCOMPARE(copy->type(), QString("Some Type"));
            QCOMPARE(copy->bubbles(), bubbles);
            QCOMPARE(copy->cancelable(), cancelable);
            const QString text = original->toString();
            // Looks for the parts each class must show and not for the whole text, and prints the
            // text when one is missing.
            QVERIFY2(text.contains(className) && text.contains("Some Type"), qPrintable(text));
            QVERIFY(text.contains(bubbles ? "bubbles=true" : "bubbles=false"));
        }
    }

    void textFormShowsThePhaseOfDispatch() {
        EventDispatcher source;
        QString seen;
        // The text is taken inside the listener, since the phase belongs to the delivery in
        // progress. The address of seen stands in as the listener's owner.
        source.addEventListener(ZUVEvent::CLOSE_SCREEN, &seen, [&seen](Event& e) { seen = e.toString(); });
        source.dispatchEvent(ZUVEvent(ZUVEvent::CLOSE_SCREEN));
        // The listener sits on the very dispatcher that sends the event, and there the phase reads
        // 2.
        QCOMPARE(seen,
                 QString("[ZUVEvent type=\"Close Screen\" bubbles=false cancelable=false eventPhase=2]"));
    }
};

// Needs no window system: this main sets up a core application without a GUI.
QTEST_GUILESS_MAIN(tst_Events)
#include "tst_Events.moc"
