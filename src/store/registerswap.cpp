#include "store/registerswap.h"

namespace RegisterSwap {

std::function<void(Step)>& testHook() {
    static std::function<void(Step)> hook;
    return hook;
}

void reached(Step step) {
    if (testHook())
        testHook()(step);
}

} // namespace RegisterSwap
