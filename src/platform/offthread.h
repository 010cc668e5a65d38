#pragma once
// Work that may wait long on another program (a server), run on a thread of its own while the
// calling thread keeps answering: busy is called there every few tens of milliseconds until
// the work is done. The work must not touch the calling thread's objects (windows, the
// program's own connection); what it throws reaches the caller.
#include <chrono>
#include <functional>
#include <future>

namespace OffThread {

template <typename Work>
auto run(Work work, const std::function<void()>& busy) -> decltype(work()) {
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
        if (busy)
            busy();
    return result.get();
}

} // namespace OffThread
