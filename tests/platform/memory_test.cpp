#include <gtest/gtest.h>
#include <sys/resource.h>
#include <cstdlib>
#include "platform/memory.h"

TEST(Memory, AFreedBlockCountsAsFreeHeap) {
    void* volatile hole = std::malloc(60000);  // volatile: the pair must not be optimised away
    void* volatile keep = std::malloc(60000);  // above it, so the hole is not given back at the top
    ASSERT_NE(hole, nullptr);
    uint64_t before = HeapFreeBytes();
    std::free(hole);
    EXPECT_GE(HeapFreeBytes(), before + 60000);
    std::free(keep);
}

TEST(Memory, ProcessRoomStaysUnderTheDataLimit) {
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_DATA, &old), 0);
    uint64_t unlimited = ProcessAvailableBytes();
    EXPECT_GT(unlimited, 0u);
    struct rlimit tight = old;
    tight.rlim_cur = 0;                    // below what the process has already
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &tight), 0);
    EXPECT_EQ(ProcessAvailableBytes(), 0u);
    ASSERT_EQ(setrlimit(RLIMIT_DATA, &old), 0);
    EXPECT_GT(ProcessAvailableBytes(), 0u);
}
