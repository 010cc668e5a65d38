/*
 * Replaces the live register with a copy through the store's backend, which calls back into this
 * object as its RegisterSwap host to hold changes, close everything and reopen on the new address.
 * run notes which of the data module's datasets were open beforehand, so reopen brings back only
 * those, in restoreOrder's order, followed by the outside datasets.
 */
#include "register/registerrestore.h"

#include "register/tdmod.h"
#include "store/backend.h"

RegisterRestore::RegisterRestore(TDMod& dm, std::vector<Dataset*> alsoOnConnection)
    : m_dm(dm), m_also(std::move(alsoOnConnection)) {}

void RegisterRestore::run(const QString& picked, const DurableFile::Progress& progress) {
    m_progress = progress;
    // Rebuilt on each run, so a second restore does not reopen a dataset closed since the first.
    m_open.clear();
    for (Dataset* ds : m_dm.restoreOrder())
        if (ds->isActive())
            m_open.push_back(ds);
    Database& db = m_dm.database();
    Backend::of(db.connection()).restore(db, picked, *this, m_progress);
}

void RegisterRestore::holdChanges(bool held) {
    m_dm.holdChanges(held);
}

void RegisterRestore::closeAll() {
    for (Dataset* ds : m_also)
        ds->close();
    m_dm.closeAll();
    m_dm.database().close();
}

void RegisterRestore::reopen(const QString& address) {
    m_dm.database().open(address);
    // the window repaints between the datasets, which are large ones on a large register
    for (Dataset* ds : m_open) {
        ds->open();
        if (m_progress)
            m_progress(0, 0);
    }
    for (Dataset* ds : m_also)
        ds->open();
}
