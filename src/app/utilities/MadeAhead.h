#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

// Pieces of art that are built later in a known order, made ahead one each pass of the event loop, so
// that the thread is never held long and their making takes time it would otherwise spend waiting. A
// piece is made for the inputs its key names and handed out only for an equal key; nothing is shown or
// announced until its builder takes it. The pieces not taken are deleted with the queue.
template <typename Key, typename Piece> class MadeAhead {
public:
    MadeAhead() {
        m_turns.setInterval(0);
        QObject::connect(&m_turns, &QTimer::timeout, [this] { makeNext(); });
    }
    ~MadeAhead() {
        for (const Entry& entry : m_entries)
            delete entry.piece;
    }
    MadeAhead(const MadeAhead&) = delete;
    MadeAhead& operator=(const MadeAhead&) = delete;

    // Queues a piece after those already queued.
    void add(const Key& key, std::function<Piece*()> make) {
        m_entries.append({key, std::move(make), nullptr});
        m_turns.start();
    }

    // The first queued piece for key, now the caller's, or null when it is not made yet or none is queued
    // for key (the caller then makes its own). The pieces queued before it had their turn: they are
    // dropped, and so is an unmade piece for key.
    Piece* take(const Key& key) {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (!(m_entries.at(i).key == key))
                continue;
            Piece* piece = m_entries.at(i).piece;
            for (int before = 0; before < i; ++before)
                delete m_entries.at(before).piece;
            m_entries.remove(0, i + 1);
            return piece;
        }
        return nullptr;
    }

private:
    struct Entry {
        Key key;
        std::function<Piece*()> make;
        Piece* piece;
    };

    void makeNext() {
        for (Entry& entry : m_entries) {
            if (!entry.piece) {
                entry.piece = entry.make();
                return;
            }
        }
        m_turns.stop();
    }

    QList<Entry> m_entries;
    QTimer m_turns;
};
