/*
 * Exercises an event dispatcher through its public calls: subscribing, dispatching, removing
 * listeners and bubbling from a child to its parents. Receivers append lines to a shared string
 * list, so the order and number of lines show who was called and when. A receiver's log, and its
 * source when the listener unsubscribes itself, must be set before a dispatch reaches it, because
 * the listeners dereference those pointers. Lambdas are subscribed under the address of a living
 * object, which then serves as the key for removing them.
 */
#include "platform/EventDispatcher.h"

#include <QObject>
#include <QTest>
#include <cstddef>
#include <new>

namespace {
class Recorder : public QObject {
public:
    QStringList* log = nullptr;
    EventDispatcher* source = nullptr;
    QString name;
    void onEvent(Event& e) { log->append(name + ":" + e.type()); }
    // Unsubscribes before logging, so the list of listeners changes while the dispatcher is still
    // walking it for this event.
    void onEventOnce(Event& e) {
        source->removeEventListener(e.type(), this, &Recorder::onEventOnce);
        log->append(name + ":once");
    }
};

class Node : public EventDispatcher {
public:
    Node* parent = nullptr;

protected:
    // Tells the dispatcher where a bubbling event goes next; a null parent ends the path.
    EventDispatcher* parentDispatcher() const override { return parent; }
};
} // namespace

class tst_EventDispatcher : public QObject {
    Q_OBJECT
private slots:
    void listenersRunInSubscriptionOrder() {
        EventDispatcher source;
        QStringList log;
        Recorder a, b;
        a.log = b.log = &log;
        a.name = "a";
        b.name = "b";
        // b goes first so that the expected order differs from both name order and declaration
        // order.
        source.addEventListener("T", &b, &Recorder::onEvent);
        source.addEventListener("T", &a, &Recorder::onEvent);
        source.addEventListener("T", &b, &Recorder::onEvent); // same pair once
        source.addEventListener("U", &a, &Recorder::onEvent);
        source.dispatchEvent(Event("T"));
        QCOMPARE(log, QStringList({"b:T", "a:T"}));
    }

    void listenerMayRemoveItselfAndOthers() {
        EventDispatcher source;
        QStringList log;
        Recorder a, b;
        a.log = b.log = &log;
        a.source = b.source = &source;
        a.name = "a";
        b.name = "b";
        source.addEventListener("T", &a, &Recorder::onEventOnce);
        source.addEventListener("T", &b, &Recorder::onEvent);
        // Subscribed last, so b hears the first dispatch before being removed here. By the second
        // dispatch a and b are both gone, which leaves one more "fn".
        source.addEventListener("T", &log, [&](Event&) {
            log.append("fn");
            source.removeEventListener("T", &b, &Recorder::onEvent);
        });
        source.dispatchEvent(Event("T"));
        source.dispatchEvent(Event("T"));
        QCOMPARE(log, QStringList({"a:once", "b:T", "fn", "fn"}));
        QVERIFY(source.hasEventListener("T"));
        source.removeEventListener("T", &log);
        QVERIFY(!source.hasEventListener("T"));
    }

    void destroyedReceiverIsForgotten() {
        EventDispatcher source;
        QStringList log;
        auto* r = new Recorder;
        r->log = &log;
        r->name = "r";
        source.addEventListener("T", r, &Recorder::onEvent);
        delete r;
        QVERIFY(!source.hasEventListener("T"));
        source.dispatchEvent(Event("T"));
        QVERIFY(log.isEmpty());
    }

    void aReceiverMadeWhereADestroyedOneWasIsHeard() {
        EventDispatcher source;
        QStringList log;
        // Placement new into one buffer gives both recorders the same address. A dispatcher that
        // knew receivers by address alone could take the second subscription for a repeat of the
        // first and drop it.
        alignas(Recorder) std::byte place[sizeof(Recorder)];
        auto* gone = new (place) Recorder;
        source.addEventListener("T", gone, &Recorder::onEvent);
        gone->~Recorder();
        auto* next = new (place) Recorder;
        next->log = &log;
        next->name = "next";
        source.addEventListener("T", next, &Recorder::onEvent);
        QVERIFY(source.hasEventListener("T"));
        source.dispatchEvent(Event("T"));
        QCOMPARE(log, QStringList{"next:T"});
        next->~Recorder();
    }

    void bubblingReachesContainersOnlyWhenItBubbles() {
        Node root, child;
        child.parent = &root;
        QStringList log;
        root.addEventListener("T", &log, [&](Event& e) {
            log.append(QString("root phase %1 target %2").arg(int(e.eventPhase())).arg(e.target() == &child));
        });
        // Without the bubbles flag the event ends at child, which has no listener, so nothing is
        // logged.
        child.dispatchEvent(Event("T", false));
        QVERIFY(log.isEmpty());
        child.dispatchEvent(Event("T", true));
        QCOMPARE(log, QStringList({"root phase 3 target 1"}));
    }

    // A listener of the target destroys the target and its container: neither is reached again, and
    // the sources beyond them still hear the notification, with no target left to name.
    void aListenerMayDestroyTheSourcesOnTheWay() {
        Node root;
        auto* parent = new Node;
        auto* child = new Node;
        parent->parent = &root;
        child->parent = parent;
        QStringList log;
        child->addEventListener("T", &log, [&](Event&) {
            log << "child";
            delete child;
            delete parent;
        });
        // The receiver here is root, which stays alive, so only the destruction of child can keep
        // this listener from running.
        child->addEventListener("T", &root, [&](Event&) { log << "child again"; });
        parent->addEventListener("T", &log, [&](Event&) { log << "parent"; });
        root.addEventListener("T", &log, [&](Event& e) {
            log << QString("root, target %1").arg(e.target() ? "left" : "gone");
        });
        child->dispatchEvent(Event("T", true));
        QCOMPARE(log, QStringList({"child", "root, target gone"}));
    }

    void textFormNamesTypeAndFlags() {
        Event e("Config Loaded", true, false);
        // The event was never dispatched, so its phase still reads 0.
        QCOMPARE(e.toString(),
                 QString("[Event type=\"Config Loaded\" bubbles=true cancelable=false eventPhase=0]"));
        auto copy = e.clone();
        QCOMPARE(copy->type(), e.type());
        QCOMPARE(copy->bubbles(), true);
    }
};

QTEST_GUILESS_MAIN(tst_EventDispatcher)
#include "tst_EventDispatcher.moc"
