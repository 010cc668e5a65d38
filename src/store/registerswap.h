#pragma once
// A restore as a store does it: the register of a picked file put in the place of the open one
// without ever losing either (a file's checked copy swapped in by renames, a server's archive
// loaded and swapped in by one transaction). The program's side of the register, its datasets
// and live updates, is closed and opened again through the Host.
#include "core/dataerror.h"

#include <QString>
#include <functional>

namespace RegisterSwap {

// The points between the steps, in order.
enum class Step { Copied, Checked, Closed, SetAside, Swapped, Reopened, Finished };

// The picked file is not a usable register (or is the live file itself); the previous
// register is open, unchanged. The text says why, in the user's words.
class Refused : public DataError {
public:
    using DataError::DataError;
};

class Host {
public:
    virtual ~Host() = default;
    // Live updates of other programs held back while the store works, and let through again.
    virtual void holdChanges(bool held) = 0;
    // Closes every dataset on the connection, then the connection.
    virtual void closeAll() = 0;
    // Opens the connection on the address, then every dataset that was open.
    virtual void reopen(const QString& address) = 0;
};

// For tests: runs at each point; throwing there makes that step fail.
std::function<void(Step)>& testHook();
void reached(Step step);

} // namespace RegisterSwap
