#pragma once

#include <QString>

// The app's "ZUV" folder: the packaged template in the application folder, its copy in the storage
// folder, and the stored files of downloaded videos in "ZUV/Videos" and their thumbnails in "ZUV/Thumbs".
class LocalFiles {
public:
    LocalFiles() = delete;

    static QString packagedZuvFolder();
    static QString zuvFolder();
    static QString uidFile();
    static QString databaseFile();

    // The name a stored file gets from a record's address: its last "/" part, "%20" read as a blank, so
    // the address, the name kept in the database and the name with blanks all give the same file. Empty
    // when the name would leave its folder: "", ".", "..", a separator or a NUL.
    static QString fileName(const QString& address);
    // The path of that name in "ZUV/Videos" or "ZUV/Thumbs"; empty when the name is refused.
    static QString videoFile(const QString& address);
    static QString thumbFile(const QString& address);

private:
    static QString fileIn(const QString& folder, const QString& address);
};
