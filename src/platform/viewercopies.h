#pragma once
// Copies of stored files handed to the desktop's viewers. They live in a folder of the
// program's own under the system's temporary folder, which the program holds (a lock on a file
// in it) for as long as it runs and removes when it is done; a later start removes the folders
// of a program that stopped without doing so.
#include <QString>

class ViewerCopies {
public:
    ViewerCopies();
    ~ViewerCopies();
    ViewerCopies(const ViewerCopies&) = delete;
    ViewerCopies& operator=(const ViewerCopies&) = delete;

    // A folder of this program's own for the copies of one stored file, made when first
    // asked; empty when it cannot be made.
    QString folderFor(qint64 id);

    // Removes the folders no running program holds. A folder without its lock is taken for
    // one being made until it is some minutes old.
    static void removeLeftovers();

private:
    bool ensureFolder();

    QString m_folder;
    int m_held = -1; // the lock's descriptor while the folder exists
};
