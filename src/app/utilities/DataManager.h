#pragma once

#include "VideoData.h"
#include "platform/EventDispatcher.h"
#include "utilities/AnswerRouter.h"
#include "utilities/VideoDatabase.h"

#include <QObject>

// Owns the app's "ZUV" storage folder: lays it down on the first run, makes and keeps the installation
// identifier (UID) and keeps the database of downloaded videos, read into DOWNLOADS_ARRAY at start-up.
// Raises "Config Loaded" once, when UID and DOWNLOADS_ARRAY are set, and "Video Saved" after each insert
// and each delete. Inserts and deletes may overlap: each "Video Saved" reaches only the listeners that
// were registered for its own request, just before or just after the call. Listeners must be registered
// through this class (not through an EventDispatcher pointer) for that to hold.
class DataManager : public QObject, public EventDispatcher {
    Q_OBJECT
public:
    explicit DataManager(QObject* parent = nullptr);

    void CheckBaseStorage();
    // Inserts the row of a downloaded video.
    void SaveNewVideo(const VideoData& vd);
    // Deletes every row of the video with this ID.
    void DeleteVideo(double n);

    template <class T, class E>
    void addEventListener(const QString& type, T* receiver, void (T::*handler)(E&)) {
        static_assert(std::is_base_of_v<Event, E>);
        m_router.add(type, AnswerRouter::keyOf(receiver, handler), guardOf(receiver),
                     [receiver, handler](Event& e) { (receiver->*handler)(static_cast<E&>(e)); });
    }
    template <class T, class E>
    void removeEventListener(const QString& type, T* receiver, void (T::*handler)(E&)) {
        m_router.remove(type, AnswerRouter::keyOf(receiver, handler));
    }
    void addEventListener(const QString& type, const void* receiver, Handler handler);
    void removeEventListener(const QString& type, const void* receiver);
    void removeAllListenersOf(const void* receiver);
    bool hasEventListener(const QString& type) const;

private:
    template <class T> static const QObject* guardOf(T* receiver) {
        if constexpr (std::is_base_of_v<QObject, T>)
            return receiver;
        else
            return nullptr;
    }

    void onUidChecked(bool exists);
    void onUidLoaded(Event& e);
    void CreateUID();
    void BeginHistoryCheck();
    void onDatabaseOpen(const QSqlError& error);
    void readTable();
    void onTableRead(const VideoDatabase::Rows& rows, const QSqlError& error);
    void finishConfig(QList<VideoDataPtr> downloads);
    void runSavingStatement(const QString& statement, const QVariantList& values);

    static VideoDataPtr recordOf(const QSqlRecord& row);

    AnswerRouter m_router;
    // Declared last so it closes, and answers no more, before the rest goes.
    VideoDatabase m_database;
};
