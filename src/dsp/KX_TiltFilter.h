#pragma once

#include <array>
#include <cstddef>

/** The tilt emphasis: three low shelves in series at about 67, 447 and 2991 Hz, each lowering
    the band below it by tilt/2 dB, so the lowest frequencies move by -1.5 * tilt dB and the
    highest not at all. A filter set to -tilt is the exact inverse. */
class KX_TiltFilter
{
public:
    /** One trapezoidal state-variable stage. */
    struct Stage
    {
        enum Type
        {
            notSet = -1,
            lowPass = 0,
            highPass = 1,
            bandPass = 2,
            lowShelf = 3,
            highShelf = 4,
            bell = 5,
            lowShelfReciprocal = 6
        };

        double sampleRate = 44100.0;
        int type = notSet;
        double frequency = 1000.0;
        double q = 0.707;
        /** Linear amplitude. */
        double gain = 1.0;
        double a1 = 0.0, a2 = 0.0, a3 = 0.0;
        double m0 = 0.0, m1 = 0.0, m2 = 0.0;
        double ic1 = 0.0, ic2 = 0.0;

        /** Sets type, frequency, Q and gain and computes the coefficients. */
        void setup (int newType, double newFrequency, double newQ, double newGain) noexcept;
        /** Recomputes the coefficients of the stored settings (nothing while no type is set). */
        void update() noexcept;

        double process (double x) noexcept
        {
            double y;
            step (x, a1, a2, a3, m0, m1, m2, ic1, ic2, y);
            return y;
        }

        /** One step of a stage's recursion on any value type (a double, or the lanes of
            stages side by side): the output into y, the states moved on. Every form runs
            these operations in this order, so all give the same bits. */
        template <typename V>
        [[gnu::always_inline]] static void step (const V& x, const V& a1, const V& a2, const V& a3, const V& m0,
                                                 const V& m1, const V& m2, V& ic1, V& ic2, V& y) noexcept
        {
            const V s1 = ic1, s2 = ic2;
            const V d = x - s2;
            const V bp = a1 * s1 + a2 * d;
            const V lp = s2 + a2 * s1 + a3 * d;
            ic1 = 2.0 * bp - s1;
            ic2 = 2.0 * lp - s2;
            y = m0 * x + m1 * bp + m2 * lp;
        }

        void clear() noexcept { ic1 = ic2 = 0.0; }
    };

    /** Gives every stage the rate and recomputes the stages that are set up. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Tilt in dB; the shelves use Q 0.5. Keeps the filter states. Audio thread. */
    void setTilt (double newTilt, double q = 0.5) noexcept;

    double process (double x) noexcept
    {
        for (auto& s : stages)
            x = s.process (x);
        return x;
    }

    /** Runs n filters side by side, stage by stage, so that the channels' chains overlap;
        the same as each filter's process on its own value. */
    static void processSideBySide (KX_TiltFilter* filters, double* x, int n) noexcept
    {
        for (std::size_t j = 0; j < 3; ++j)
            for (int c = 0; c < n; ++c)
                x[c] = filters[c].stages[j].process (x[c]);
    }

    /** Clears both states of every stage. */
    void clear() noexcept
    {
        for (auto& s : stages)
            s.clear();
    }

    std::array<Stage, 3> stages;
    double tilt = 0.0;
    double sampleRate = 44100.0;
};
