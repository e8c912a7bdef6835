#pragma once

#include <cmath>
#include <cstdlib>

namespace orvel::host
{

/** How long a wait for something that will happen (a window or a box to show, a file to be
    written, a window manager or a child process to come up or end) may take before it counts as
    failed: 60 s, times ORVEL_TEST_WAIT_SCALE where that is a positive number. A heavily loaded
    machine can take many seconds over any of these; the waits end as soon as the thing happens,
    so the long limit costs nothing when it does. A wait that proves something does NOT happen
    stays short and does not use this. Any thread. */
inline int waitLimitMs()
{
    constexpr double limitMs = 60000.0;
    constexpr double longestMs = 24.0 * 3600.0 * 1000.0;
    double scale = 1.0;
    if (const char* text = std::getenv ("ORVEL_TEST_WAIT_SCALE"))
    {
        char* end = nullptr;
        const double parsed = std::strtod (text, &end);
        if (end != text && *end == '\0' && std::isfinite (parsed) && parsed > 0.0)
            scale = parsed;
    }
    return (int) std::fmin (std::ceil (limitMs * scale), longestMs);
}

} // namespace orvel::host
