/*
 * Checks that each answer of a source reaches the caller that asked for it, although the source
 * keeps its answer in one shared field and raises the same event type for many requests. Opening a
 * request gives a number, a listener registered shortly before or after that in the same turn of
 * the event loop belongs to it, and delivering by number reaches that listener alone. Callers note
 * the text they find in the field when called, so an event sent to the wrong caller shows up as a
 * wrong or extra entry in its list.
 */
#include "utilities/RoutedEventDispatcher.h"

#include <QCoreApplication>
#include <QTest>
#include <cstddef>
#include <new>

namespace {
const QString LOADED = "Loaded";
const QString UPDATED = "Updated";

// An answering source as the content-server client is one: answers are read from a field.
class Source : public QObject, public RoutedEventDispatcher {
public:
    // QObject is the first base, so that part of the object is already constructed when the
    // dispatcher receives the pointer.
    Source() : RoutedEventDispatcher(this) {}
    // The member hides the base's method of the same name, so the qualified call is needed to
    // reach it.
    AnswerRouter& router = RoutedEventDispatcher::router();
    QString answer;

    template <class T> void listen(const QString& type, T* receiver, void (T::*handler)(Event&)) {
        addEventListener(type, receiver, handler);
    }
    template <class T> void unlisten(const QString& type, T* receiver, void (T::*handler)(Event&)) {
        removeEventListener(type, receiver, handler);
    }
    // The field must be set before delivery, because the handlers read it while deliver() runs.
    void answerWith(quint64 request, const QString& text, const QString& type = LOADED) {
        answer = text;
        Event event(type);
        router.deliver(request, event);
    }
};

class Caller : public QObject {
public:
    Caller(Source& from, QString answerType = LOADED) : source(from), type(std::move(answerType)) {}
    Source& source;
    QString type;
    QStringList heard;
    // Runs after the answer has been noted, so it can look at heard and start the next request.
    std::function<void()> then;

    // Unregisters before it calls then. The other way round, a request started from then would
    // have its new registration removed on return.
    void onAnswer(Event&) {
        source.unlisten(type, this, &Caller::onAnswer);
        heard << source.answer;
        if (then)
            then();
    }
    // Stays registered, unlike onAnswer.
    void onEveryAnswer(Event&) { heard << source.answer; }
    quint64 registerThenCall() {
        source.listen(type, this, &Caller::onAnswer);
        return source.router.open(type);
    }
    // The reverse order of registerThenCall. The request is open for a moment without a listener,
    // and the router has to attach the one that follows.
    quint64 callThenRegister() {
        const quint64 request = source.router.open(type);
        source.listen(type, this, &Caller::onAnswer);
        return request;
    }
};

// Lets pending events run, so that what comes before and after the call falls into different
// turns.
void endTurn() {
    QCoreApplication::processEvents();
}
} // namespace

class tst_AnswerRouter : public QObject {
    Q_OBJECT
private slots:
    void listenersAddedThroughTheBaseSourceAreRoutedToo() {
        Source source;
        Caller first(source), second(source);
        // Registering through the plain base type has to end up in the router just the same.
        EventDispatcher& base = source;
        base.addEventListener(LOADED, &first, &Caller::onAnswer);
        const auto r1 = source.router.open(LOADED);
        // Falls between the two openings of one turn. The first request already has its listener,
        // so this one must go with the second and not count as a latecomer to the first.
        base.addEventListener(LOADED, &second, &Caller::onAnswer);
        const auto r2 = source.router.open(LOADED);
        source.answerWith(r2, "second's");
        source.answerWith(r1, "first's");
        QCOMPARE(first.heard, QStringList({"first's"}));
        QCOMPARE(second.heard, QStringList({"second's"}));
    }

    void answersInEitherOrderReachTheirOwnCallers() {
        Source source;
        Caller trending(source), likeCount(source);
        const auto r1 = trending.registerThenCall();
        const auto r2 = likeCount.registerThenCall();
        endTurn();
        // Answers the later request first. Serving callers in the order they asked would hand
        // "likes" to trending.
        source.answerWith(r2, "likes");
        QCOMPARE(likeCount.heard, QStringList{"likes"});
        QVERIFY(trending.heard.isEmpty());
        source.answerWith(r1, "trending");
        QCOMPARE(trending.heard, QStringList{"trending"});
        QCOMPARE(likeCount.heard, QStringList{"likes"});
    }

    void callersWhoRegisterAfterTheCall() {
        Source source;
        Caller after(source), before(source), alsoAfter(source);
        const auto r1 = after.callThenRegister();
        // This registration comes right after one that belongs to the first request. As that
        // request is already taken, it has to wait for the opening that follows it, while the
        // third caller registers after its own opening.
        const auto r2 = before.registerThenCall();
        const auto r3 = alsoAfter.callThenRegister();
        endTurn();
        source.answerWith(r3, "three");
        source.answerWith(r1, "one");
        source.answerWith(r2, "two");
        QCOMPARE(after.heard, QStringList{"one"});
        QCOMPARE(before.heard, QStringList{"two"});
        QCOMPARE(alsoAfter.heard, QStringList{"three"});
    }

    void aListenerOfALaterTurnWaitsForItsOwnRequest() {
        Source source;
        const auto unheard = source.router.open(LOADED);
        // Ends the turn in which the request could still have found its listener, so the one added
        // below is not attached to it.
        endTurn();
        Caller late(source);
        source.listen(LOADED, &late, &Caller::onAnswer);
        source.answerWith(unheard, "not yours");
        QVERIFY(late.heard.isEmpty());
        const auto own = source.router.open(LOADED);
        source.answerWith(own, "yours");
        QCOMPARE(late.heard, QStringList{"yours"});
    }

    void groupsAreApart() {
        Source source;
        Caller loaded(source, LOADED), updated(source, UPDATED);
        // Registered before a request of the other type is opened. Were types not kept apart, that
        // opening could claim this listener.
        source.listen(UPDATED, &updated, &Caller::onAnswer);
        const auto r1 = loaded.registerThenCall();
        const auto r2 = source.router.open(UPDATED);
        source.answerWith(r1, "page", LOADED);
        source.answerWith(r2, "count", UPDATED);
        QCOMPARE(loaded.heard, QStringList{"page"});
        QCOMPARE(updated.heard, QStringList{"count"});
    }

    void aChainStartedInTheHandlerGetsTheNextAnswer() {
        Source source;
        Caller chain(source);
        quint64 next = 0;
        // Runs inside the delivery of the first answer, so a request is opened and a listener
        // added while the router is still delivering. The size check stops the chain after two
        // answers.
        chain.then = [&] {
            if (chain.heard.size() == 1)
                next = chain.registerThenCall();
        };
        const auto first = chain.registerThenCall();
        source.answerWith(first, "like count");
        QVERIFY(next != 0);
        source.answerWith(next, "view count");
        QCOMPARE(chain.heard, QStringList({"like count", "view count"}));
    }

    void aListenerThatStaysHearsTheNextRequestItDidNotRegisterFor() {
        Source source;
        Caller stays(source);
        source.listen(LOADED, &stays, &Caller::onEveryAnswer);
        const auto r1 = source.router.open(LOADED);
        source.answerWith(r1, "a");
        // No new registration precedes this opening. The listener's first request is done, so it
        // is free to go with this one.
        const auto r2 = source.router.open(LOADED);
        source.answerWith(r2, "b");
        QCOMPARE(stays.heard, QStringList({"a", "b"}));
    }

    void anUnansweredRequestKeepsItsListenerUntilItRegistersAgain() {
        Source source;
        Caller failed(source), other(source);
        const auto lost = failed.registerThenCall();
        // Closes the request without an answer. Its listener stays registered but remains tied to
        // it, so the other caller's answer must pass it by.
        source.router.abandon(lost);
        const auto r2 = other.registerThenCall();
        source.answerWith(r2, "other's");
        QVERIFY(failed.heard.isEmpty());
        QCOMPARE(other.heard, QStringList{"other's"});

        // Registering the same handler again moves it to the new request, and the late answer to
        // the abandoned one then finds nobody.
        const auto again = failed.registerThenCall();
        source.answerWith(again, "retry");
        QCOMPARE(failed.heard, QStringList{"retry"});
        source.answerWith(lost, "too late");
        QCOMPARE(failed.heard, QStringList{"retry"});
    }

    // A page that switches video asks its like count again while the first answer is still due, and
    // another screen may ask in the same turn: each hears its own answer, the stale one nobody.
    void aCallerThatAsksAgainHearsOnlyItsNewAnswer_data() {
        QTest::addColumn<bool>("registerFirst");
        QTest::addColumn<bool>("otherAsksInTheSameTurn");
        QTest::addColumn<bool>("staleAnswerFirst");
        QTest::newRow("register, call") << true << false << true;
        QTest::newRow("call, register") << false << false << true;
        QTest::newRow("register, call; stale answer last") << true << false << false;
        QTest::newRow("register, call; another asks") << true << true << true;
        QTest::newRow("call, register; another asks") << false << true << false;
    }
    void aCallerThatAsksAgainHearsOnlyItsNewAnswer() {
        QFETCH(bool, registerFirst);
        QFETCH(bool, otherAsksInTheSameTurn);
        QFETCH(bool, staleAnswerFirst);
        Source source;
        Caller page(source), trending(source);
        // Both asks of a row use the same order of registering and calling.
        const auto ask = [&] { return registerFirst ? page.registerThenCall() : page.callThenRegister(); };
        const auto stale = ask();
        endTurn();
        // The handler of the first ask is still registered here. The second registration has to
        // move it to the new request; a second entry beside it would make the page hear "stale" as
        // well.
        const auto fresh = ask();
        // The 0 is a placeholder that is not delivered, since the same flag guards the answer
        // below.
        const auto others = otherAsksInTheSameTurn ? trending.registerThenCall() : 0;
        endTurn();
        if (staleAnswerFirst)
            source.answerWith(stale, "stale");
        source.answerWith(fresh, "fresh");
        if (!staleAnswerFirst)
            source.answerWith(stale, "stale");
        if (otherAsksInTheSameTurn)
            source.answerWith(others, "trending");
        QCOMPARE(page.heard, QStringList{"fresh"});
        QCOMPARE(trending.heard, otherAsksInTheSameTurn ? QStringList{"trending"} : QStringList{});
    }

    void aDestroyedReceiverIsForgotten() {
        Source source;
        auto* gone = new Caller(source);
        const auto r1 = gone->registerThenCall();
        delete gone;
        // Destroying the receiver must drop its registration at once, without a turn of the event
        // loop.
        QVERIFY(!source.hasEventListener(LOADED));
        Caller next(source);
        // Still the same turn, and the older request has lost its listener. The newcomer must go
        // with the request it opened itself, not fill the gap in the older one.
        const auto r2 = next.callThenRegister();
        source.answerWith(r1, "nobody");
        source.answerWith(r2, "next");
        QCOMPARE(next.heard, QStringList{"next"});
    }

    // A screen closed while its answer was due, and a new one of its kind made where it was: the new one
    // hears its own answer, whether the old request is still due or was answered to nobody.
    void aReceiverMadeWhereADestroyedOneWasIsHeard_data() {
        QTest::addColumn<bool>("oldAnswered");
        QTest::newRow("old request still due") << false;
        QTest::newRow("old request answered") << true;
    }
    void aReceiverMadeWhereADestroyedOneWasIsHeard() {
        QFETCH(bool, oldAnswered);
        Source source;
        // Building both callers in one buffer gives them the same address for certain, which new
        // and delete would leave to chance. A record kept by address alone would mistake the
        // second for the first.
        alignas(Caller) std::byte place[sizeof(Caller)];
        auto* gone = new (place) Caller(source);
        const auto r1 = gone->registerThenCall();
        // Runs the receiver's clean-up but keeps the memory for the next caller.
        gone->~Caller();
        if (oldAnswered)
            source.answerWith(r1, "nobody");
        auto* next = new (place) Caller(source);
        const auto r2 = next->registerThenCall();
        QVERIFY(source.hasEventListener(LOADED));
        // When the old request was answered above, this delivers it a second time, which must also
        // reach nobody.
        source.answerWith(r1, "old");
        source.answerWith(r2, "new");
        QCOMPARE(next->heard, QStringList{"new"});
        // Placement new has no matching delete, so the destructor is called by hand while the
        // source still exists.
        next->~Caller();
    }

    void aRemovedListenerHearsNothing() {
        Source source;
        Caller quitter(source);
        const auto r1 = quitter.registerThenCall();
        source.unlisten(LOADED, &quitter, &Caller::onAnswer);
        QVERIFY(!source.hasEventListener(LOADED));
        source.answerWith(r1, "x");
        QVERIFY(quitter.heard.isEmpty());
    }

    void anEventRaisedByHandReachesEveryListener() {
        Source source;
        Caller a(source), b(source);
        a.registerThenCall();
        b.registerThenCall();
        source.answer = "by hand";
        // Names no request, so it goes to both listeners although neither of their requests has
        // been answered.
        source.dispatchEvent(Event(LOADED));
        QCOMPARE(a.heard, QStringList{"by hand"});
        QCOMPARE(b.heard, QStringList{"by hand"});
    }
};

// No window system is needed, but endTurn() needs the core application this creates.
QTEST_GUILESS_MAIN(tst_AnswerRouter)
#include "tst_AnswerRouter.moc"
