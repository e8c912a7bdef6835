#pragma once

// The plan of a C library call replaced in a test program to fail for one path: set and ended by
// the test, looked at by every thread that makes the call.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace orvel::test
{
class FailurePlan
{
public:
    struct Plan
    {
        std::string target;
        int error = 0;
        std::atomic<int> refused{0};
    };

    void start (const juce::File& target, int error)
    {
        jassert (planned.load() == nullptr);
        auto* p = new Plan;
        p->target = target.getFullPathName().toStdString();
        p->error = error;
        planned.store (p);
    }

    // A call in flight may still look at a plan that ends: it is kept until the program ends.
    void end() { ended.emplace_back (planned.exchange (nullptr)); }

    /** The plan in force, or null. */
    Plan* current() const { return planned.load(); }

    /** Counts a refused call and sets errno for it; returns -1, what the call returns. */
    static int refuse (Plan& p)
    {
        ++p.refused;
        errno = p.error;
        return -1;
    }

    int refused() const { return planned.load()->refused.load(); }

private:
    std::atomic<Plan*> planned{nullptr};
    std::vector<std::unique_ptr<Plan>> ended;
};
} // namespace orvel::test
