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
            const double d = x - ic2;
            const double bp = a1 * ic1 + a2 * d;
            const double lp = ic2 + a2 * ic1 + a3 * d;
            ic1 = 2.0 * bp - ic1;
            ic2 = 2.0 * lp - ic2;
            return m0 * x + m1 * bp + m2 * lp;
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
