#pragma once
// Puts a copy in the place of the live register without ever losing it, as the register's
// store does it (Backend::restore: a file's checked copy swapped in by renames, a server's
// archive loaded and swapped in by one transaction), and opens again on the restored register
// every dataset that was open.
#include "platform/durablefile.h"
#include "store/registerswap.h"

#include <QString>
#include <vector>

class Dataset;
class TDMod;

class RegisterRestore : private RegisterSwap::Host {
public:
    using Step = RegisterSwap::Step;
    using Refused = RegisterSwap::Refused;

    // alsoOnConnection: datasets outside the data module that read the same connection (the
    // login's operators); they are closed with it and opened again last.
    RegisterRestore(TDMod& dm, std::vector<Dataset*> alsoOnConnection);

    // Replaces the live register by a copy of picked and opens again, on it, every dataset
    // that was open.
    // Throws Refused when picked is not a usable register (or is the live file itself), the
    // previous register open and unchanged; DurableFile::FileError when the files cannot be
    // moved or written (the previous register is open again), naming the picked file or the
    // register, never a file of the restore's own nor a side file; DataError when even the
    // previous register cannot be opened again (it stays on the disk, a start puts it in
    // place).
    void run(const QString& picked, const DurableFile::Progress& progress = {});

    // For tests: runs at each point; throwing there makes that step fail.
    static std::function<void(Step)>& testHook() { return RegisterSwap::testHook(); }

private:
    void holdChanges(bool held) override;
    void closeAll() override;
    void reopen(const QString& address) override;

    TDMod& m_dm;
    std::vector<Dataset*> m_also;
    // Only the datasets open when the restore began: the others are read from the restored
    // register when a window first needs them, as after a start.
    std::vector<Dataset*> m_open;
    DurableFile::Progress m_progress;
};
