#include "platform/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

FreedMemory::FreedMemory(Scheduler& scheduler, qint64 quietMs) : scheduler_(scheduler), quietMs_(quietMs) {}

FreedMemory::~FreedMemory()
{
    timer_.cancel();
}

void FreedMemory::frameDrawn()
{
    lastFrame_ = scheduler_.now();
    // One timer for a run of frames, not one per frame.
    if (!timer_.active())
        timer_ = scheduler_.callLater(quietMs_, [this] { check(); });
}

void FreedMemory::check()
{
    const qint64 quiet = scheduler_.now() - lastFrame_;
    if (quiet < quietMs_) {
        timer_ = scheduler_.callLater(quietMs_ - quiet, [this] { check(); });
        return;
    }
    if (giveBack())
        ++returns_;
}

bool FreedMemory::giveBack()
{
#if defined(__GLIBC__)
    // Every arena, and the free pages inside the heaps as well as at their tops (about
    // a millisecond for the app's heap).
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}
