#include <gtest/gtest.h>
#include <sys/resource.h>
#include <cstdlib>
#include "platform/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define FINOZA_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FINOZA_OWN_ALLOCATOR 1
#endif
#endif

TEST(Memory, AFreedBlockCountsAsFreeHeap) {
#ifdef FINOZA_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps no glibc free lists";
#endif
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
