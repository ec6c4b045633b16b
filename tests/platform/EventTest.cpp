#include "platform/core/Event.h"

#include "tests/support/HeapCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A raise calls the listeners it began with: one removed by an earlier listener is still
// called this time, one added is called from the next raise on; a raise inside a raise sees
// the list as it is then.
TEST(Event, ARaiseCallsTheListenersItBeganWith) {
    plat::Event<int> event;
    std::vector<std::string> calls;
    int second = 0;
    int added = 0;
    event.Subscribe([&](int n) {
        calls.push_back("first " + std::to_string(n));
        if (n == 1) {
            event.Unsubscribe(second);
            added = event.Subscribe([&](int m) { calls.push_back("added " + std::to_string(m)); });
            event.Raise(2);
        }
    });
    second = event.Subscribe([&](int n) { calls.push_back("second " + std::to_string(n)); });
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "added 2", "second 1"}));

    calls.clear();
    event.Unsubscribe(added);
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 3"}));
    event.Clear();
    EXPECT_FALSE(event.HasListeners());
    event.Raise(4);
    EXPECT_EQ(calls.size(), 1u);
}

// Raised once per conversation per pass, by hundreds: a raise must not copy its listeners.
TEST(Event, ARaiseAllocatesNothing) {
    plat::Event<int, int> event;
    long sum = 0;
    for (int i = 0; i < 3; ++i)
        event.Subscribe(
            [&sum, pad = std::string(40, 'x')](int a, int b) { sum += a + b + long(pad.size()); });
    HeapCountStart();
    for (int i = 0; i < 100; ++i)
        event.Raise(i, 1);
    EXPECT_EQ(HeapCountStop(), 0);
    EXPECT_GT(sum, 0);
}

} // namespace
