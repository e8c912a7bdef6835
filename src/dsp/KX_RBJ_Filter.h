#pragma once

#include <string>
#include <vector>

/** A biquad in direct form II whose coefficients follow the classic cookbook formulas for
    nine filter types. Every change of coefficients or sample rate after the first cross-fades
    from the old set (running on with its own state) to the new one over 5 ms, so that
    parameter moves do not click. */
class KX_RBJ_Filter
{
public:
    enum Type
    {
        lowPass = 0,
        highPass,
        bandPass,
        bandPassPeak0dB,
        bandStop,
        allPass,
        peak,
        lowShelf,
        highShelf
    };

    KX_RBJ_Filter() = default;

    /** Sets the rate in Hz and the cross-fade length (5 ms, at least 1 sample); with a type
        set, cross-fades to the coefficients recomputed for the new rate. */
    void setSampleRate (double fs) noexcept;
    /** Computes the coefficients of type (0 to 8) at f Hz (clamped at 0.49 of the rate) with
        quality q and linear gain (types 6 to 8). After the first call, cross-fades. */
    void calcCoeff (int type, double f, double q, double gain) noexcept;
    /** One sample. Audio thread. */
    double process (double x) noexcept
    {
        const double y = current.process (x);
        if (fadeRemaining <= 0)
            return y;
        const double yPrevious = previous.process (x);
        const double r = static_cast<double> (fadeRemaining) / static_cast<double> (fadeLength);
        --fadeRemaining;
        return r * yPrevious + (1.0 - r) * y;
    }
    /** The current coefficients and state, for a caller that runs the filter over a block with
        the state held locally; meaningful while no cross-fade runs. */
    struct Section
    {
        double a1 = 0.0, a2 = 0.0, b0 = 0.0, b1 = 0.0, b2 = 0.0;
        double w0 = 0.0, w1 = 0.0;
    };
    bool isCrossFading() const noexcept { return fadeRemaining > 0; }
    Section getSection() const noexcept
    {
        return {current.a1, current.a2, current.b0, current.b1, current.b2, current.w0, current.w1};
    }
    /** Stores the state a block run ended with. Audio thread. */
    void setSectionState (double w0, double w1) noexcept
    {
        current.w0 = w0;
        current.w1 = w1;
    }

    /** Clears the state of the current set; a running cross-fade completes on schedule. */
    void flush() noexcept;

    void rbj_lp() noexcept;
    void rbj_hp() noexcept;
    void rbj_bp() noexcept;
    void rbj_bp2() noexcept;
    void rbj_bs() noexcept;
    void rbj_ap() noexcept;
    void rbj_eq() noexcept;
    void rbj_ls() noexcept;
    void rbj_hs() noexcept;
    /** The angular frequency of the stored frequency, clamped at 0.49 of the rate. */
    double rbj_w0() const noexcept;
    /** Divides all five coefficients by s and clears the state. */
    void rbj_scale (double s) noexcept;

    /** Prints rate, coefficients and state to standard output when tags holds this class's name. */
    void dbgOut (std::vector<std::string> tags) const;

    int getType() const noexcept { return type; }
    int getFadeLength() const noexcept { return fadeLength; }

private:
    struct Biquad
    {
        double a1 = 0.0, a2 = 0.0, b0 = 0.0, b1 = 0.0, b2 = 0.0;
        double w0 = 0.0, w1 = 0.0;

        double process (double x) noexcept
        {
            const double w = x - a1 * w0 - a2 * w1;
            const double y = b0 * w + b1 * w0 + b2 * w1;
            w1 = w0;
            w0 = w;
            return y;
        }
    };

    void startCrossFade() noexcept;
    void computeCoefficients() noexcept;
    /** Stores coefficients normalised by a0 and clears the state of the current set. */
    void setNormalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept;
    double alpha() const noexcept;

    static constexpr double crossFadeSeconds = 0.005;
    static constexpr double maxFrequencyRatio = 0.49;

    int type = -1;
    double sampleRate = 44100.0;
    double frequency = 1000.0;
    double Q = 0.707;
    double gain = 1.0;
    Biquad current;
    Biquad previous;
    int fadeRemaining = 0;
    int fadeLength = 441;
};
