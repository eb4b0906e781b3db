#include "utilities/MadeAhead.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <memory>

class tst_MadeAhead : public QObject {
    Q_OBJECT
    using Queue = MadeAhead<int, QObject>;

    QList<int> m_made;
    QList<QPointer<QObject>> m_pieces;

    // Queues a piece for each key, noting each making in order.
    void queue(Queue& ahead, const QList<int>& keys) {
        for (int key : keys)
            ahead.add(key, [this, key] {
                m_made << key;
                auto* piece = new QObject;
                m_pieces << piece;
                return piece;
            });
    }
    static void passes(int count) {
        for (int i = 0; i < count; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void init() {
        m_made.clear();
        m_pieces.clear();
    }

    void piecesAreMadeInOrderOnePerPassOfTheLoop() {
        Queue ahead;
        queue(ahead, {1, 2, 3});
        QVERIFY(m_made.isEmpty());
        passes(1);
        QCOMPARE(m_made, QList<int>({1}));
        passes(10);
        QCOMPARE(m_made, QList<int>({1, 2, 3}));
    }

    // A taken piece is the caller's; those queued before it are deleted, those after it stay until
    // taken or until the queue goes.
    void onlyAnEqualKeyTakesAPiece() {
        auto ahead = std::make_unique<Queue>();
        queue(*ahead, {1, 2, 3});
        passes(10);
        QCOMPARE(ahead->take(7), nullptr);
        std::unique_ptr<QObject> taken(ahead->take(2));
        QCOMPARE(taken.get(), m_pieces[1].data());
        QVERIFY(m_pieces[0].isNull());
        QVERIFY(!m_pieces[2].isNull());
        QCOMPARE(ahead->take(1), nullptr);
        ahead.reset();
        QVERIFY(m_pieces[2].isNull());
        QVERIFY(!m_pieces[1].isNull());
    }

    // A turn that comes before its piece is made makes its own: that piece and those before it are
    // never made.
    void aTurnBeforeItsPieceDropsItUnmade() {
        Queue ahead;
        queue(ahead, {1, 2, 3});
        QCOMPARE(ahead.take(2), nullptr);
        passes(10);
        QCOMPARE(m_made, QList<int>({3}));
        QCOMPARE(ahead.take(3), m_pieces[0].data());
        delete m_pieces[0];
    }
};

QTEST_MAIN(tst_MadeAhead)
#include "tst_MadeAhead.moc"
