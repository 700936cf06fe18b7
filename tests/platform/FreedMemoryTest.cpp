#include "platform/FreedMemory.h"

#include <gtest/gtest.h>

namespace {

struct FreedMemoryTest : ::testing::Test {
    ManualClock clock;
    Scheduler scheduler{clock};
    FreedMemory freed{scheduler, 1000};

    // Frames every `every` ms for `ms` ms.
    void frames(qint64 ms, qint64 every)
    {
        for (qint64 t = 0; t < ms; t += every) {
            freed.frameDrawn();
            clock.advance(every);
        }
    }
};

TEST_F(FreedMemoryTest, GivesBackOnceDrawingHasPausedNotWhileFramesFollow)
{
    frames(5000, 16); // a scroll, a transition: what frames free stays for the next ones
    EXPECT_EQ(freed.returns(), 0);

    clock.advance(984); // 1000 ms after the last frame
    EXPECT_EQ(freed.returns(), FreedMemory::giveBack() ? 1 : 0);
    const int once = freed.returns();
    clock.advance(10000);
    EXPECT_EQ(freed.returns(), once) << "sitting still gives back once, not over and over";

    frames(600, 100); // something moved again for a while
    clock.advance(500);
    EXPECT_EQ(freed.returns(), once) << "the quiet counts from the last frame";
    clock.advance(500);
    EXPECT_EQ(freed.returns(), 2 * once);
}

TEST(FreedMemory, GoneBeforeItsTimerRunsOutIsNeverCalled)
{
    ManualClock clock;
    Scheduler scheduler{clock};
    {
        FreedMemory freed{scheduler, 1000};
        freed.frameDrawn();
    }
    clock.advance(2000); // would run on a freed object (asan)
    SUCCEED();
}

} // namespace
