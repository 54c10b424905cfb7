// Counts the allocations and frees made through the global operator new and delete, on any
// thread, while counting is on. A program linking this replaces the global allocation
// functions, and the module libraries it loads use them too; so each test that counts is a
// program of its own.
#ifndef TESTS_SUPPORT_ALLOCATION_COUNTER_H
#define TESTS_SUPPORT_ALLOCATION_COUNTER_H

namespace zrtest {

// While one lives, every allocation and every free is counted (from 0).
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    // Allocations and frees so far.
    long count() const;
};

}  // namespace zrtest

#endif
