/*
 * Checks the ring of characters waiting for the printer: its order, its limits and its count when
 * the indexes wrap. The head is where the next character goes, the tail where the next is taken,
 * and equal indexes mean empty, so one of the 4096 places stays free.
 */
#include <gtest/gtest.h>
#include "reports/print_queue.h"

TEST(PrintQueue, HoldsAtMost4095AndWrapsFrom4095ToZero) {
    PrintQueue q;
    EXPECT_TRUE(QueueEmpty(q));
    for (int i = 0; i < PrintQueueSize - 1; ++i) {
        ASSERT_FALSE(QueueFull(q)) << i;
        QueuePut(q, static_cast<uint8_t>(i));
    }
    EXPECT_TRUE(QueueFull(q));             // head + 1 = tail: the 4096th must wait
    EXPECT_EQ(QueueCount(q), 4095);
    EXPECT_EQ(q.QueueHead, 4095);
    EXPECT_EQ(QueueTake(q), 0);
    EXPECT_FALSE(QueueFull(q));
    QueuePut(q, 0xAB);                     // the 4096th character goes to index 4095 ...
    EXPECT_EQ(q.QueueHead, 0);             // ... and the head wraps
    EXPECT_TRUE(QueueFull(q));
    for (int i = 1; i < PrintQueueSize - 1; ++i) ASSERT_EQ(QueueTake(q), static_cast<uint8_t>(i));
    EXPECT_EQ(q.QueueTail, 4095);
    EXPECT_EQ(QueueTake(q), 0xAB);         // the order survives the wrap
    EXPECT_EQ(q.QueueTail, 0);
    EXPECT_TRUE(QueueEmpty(q));
    EXPECT_EQ(QueueCount(q), 0);
}

TEST(PrintQueue, CountAcrossTheWrap) {
    struct Case { uint16_t head, tail; int count; bool full; };
    // The count is head - tail, plus 4096 when negative: 5 - 4095 + 4096 = 6. Full is a count of
    // 4095, wherever the tail stands.
    const Case cases[] = {{0, 0, 0, false}, {5, 4095, 6, false}, {4094, 4095, 4095, true},
                          {4095, 0, 4095, true}, {0, 4095, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.head) + "/" + std::to_string(c.tail));
        PrintQueue q;
        q.QueueHead = c.head;
        q.QueueTail = c.tail;
        EXPECT_EQ(QueueCount(q), c.count);
        EXPECT_EQ(QueueFull(q), c.full);
    }
}
