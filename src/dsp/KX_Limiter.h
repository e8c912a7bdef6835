#pragma once

/** The gain computer of one channel: two cascades of two one-pole stages, both attacking in
    the attack time, one recovering fast and one slow; their outputs are blended. */
struct KX_Limiter
{
    // Unity from construction: a limiter added by a change of channel count starts open.
    double s1a = 1.0, s1b = 1.0, s2a = 1.0, s2b = 1.0;
    double att1 = 0.0, rel1 = 0.0, att2 = 0.0, rel2 = 0.0;

    /** Unity gain in every state. */
    void flush() noexcept { s1a = s1b = s2a = s2b = 1.0; }

    /** Follows the target gain; returns (1 - weight) * slow cascade + weight * fast cascade. */
    double process (double target, double weight) noexcept
    {
        s1a = follow (s1a, target, att1, rel1);
        s1b = follow (s1b, s1a, att1, rel1);
        s2a = follow (s2a, target, att2, rel2);
        s2b = follow (s2b, s2a, att2, rel2);
        return (1.0 - weight) * s2b + weight * s1b;
    }

private:
    static double follow (double state, double input, double attack, double release) noexcept
    {
        const double k = state > input ? attack : release;
        return k * state + (1.0 - k) * input;
    }
};
