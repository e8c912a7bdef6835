#pragma once

#include <cmath>

/** A one-pole level follower in single precision with a time constant in milliseconds. In
    square mode (exponent 2) it averages the square and reads back the root; otherwise it
    averages the rectified (or raw) signal. Configure with setSampleRate, then setWindow. */
class KX_RMS
{
public:
    KX_RMS() = default;

    /** Stores the rate in Hz; the pole follows at the next setWindow. */
    void setSampleRate (float rate) noexcept { sampleRate = rate; }
    /** Time constant in ms: after a step the level covers 1 - 1/e of it in ms. 0 passes the
        input through. */
    void setWindow (float ms) noexcept;
    /** Square mode when e is 2, linear mode otherwise. */
    void setExponent (float e) noexcept { exponent = e; }
    /** The level that flush restores; also sets the level now. */
    void setInitValue (float v) noexcept
    {
        initialValue = v;
        level = v;
    }
    void flush() noexcept { level = initialValue; }

    /** The follower's output: the root of the level in square mode, else the level. */
    float getValue() const noexcept;
    /** One input sample; returns the new output. Audio thread. */
    float calc (float x) noexcept
    {
        const float u = rectify ? std::fabs (x) : x;
        if (window == 0.0f)
            // The pass-through answers in the unit of every other output: the root of x² is |x|.
            return isSquareMode() ? std::fabs (x) : u;
        if (iterations <= 0)
            return getValue();
        if (isSquareMode())
        {
            level = coefficient * level + complement * (x * x);
            return std::sqrt (level);
        }
        level = coefficient * level + complement * u;
        return level;
    }

    /** calc over a run of inputs with the level held in a local, so that a caller's loop can
        follow one input at a time; store puts the level back. Nothing else may use the
        follower meanwhile. Audio thread. */
    class Run
    {
    public:
        explicit Run (KX_RMS& r) noexcept
            : follower (r), local (r.window != 0.0f && r.iterations > 0 && r.isSquareMode()), l (r.level),
              coefficient (r.coefficient), complement (r.complement)
        {
        }

        [[gnu::always_inline]] float calc (float x) noexcept
        {
            if (! local)
                return follower.calc (x);
            l = coefficient * l + complement * (x * x);
            return std::sqrt (l);
        }

        void store() const noexcept
        {
            if (local)
                follower.level = l;
        }

    private:
        KX_RMS& follower;
        bool local;
        float l, coefficient, complement;
    };

    /** calc on each of n inputs in turn, the outputs into out. Audio thread. */
    void calcBlock (const float* x, float* out, int n) noexcept
    {
        Run run (*this);
        for (int i = 0; i < n; ++i)
            out[i] = run.calc (x[i]);
        run.store();
    }

    void setDoAbs (bool shouldRectify) noexcept { rectify = shouldRectify; }
    /** 0 or less freezes the level; above 1 behaves as 1 (a repeat on the same level
        would leave it unchanged). */
    void setNumIterations (int n) noexcept { iterations = n; }
    void setValue (float v) noexcept { level = v; }

private:
    bool isSquareMode() const noexcept { return exponent == 2.0f; }

    bool rectify = true;
    int iterations = 1;
    float level = 0.0f;
    float coefficient = -1.0f;
    float complement = 1.0f;
    float sampleRate = -1.0f;
    float window = 0.0f;
    float initialValue = 0.0f;
    float exponent = 2.0f;
};
