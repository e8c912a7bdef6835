#pragma once

#include "dsp/KX_Hermite_Interpolation.h"
#include "dsp/KX_Limiter.h"
#include "dsp/KX_LogRebinSpectrum.h"
#include "dsp/KX_OLA_Filter.h"
#include "dsp/KX_Plugin_Algorithm.h"
#include "dsp/KX_RBJ_Filter.h"
#include "dsp/KX_RMS.h"
#include "dsp/KX_SampleBuffer.h"
#include "dsp/KX_TiltFilter.h"
#include "dsp/S_Sample.h"

#include <armadillo>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

/** The high-band limiter. Each channel is tilted, split by a linear-phase crossover, and its
    high band limited by a look-ahead peak limiter whose threshold sits a set number of dB above
    the running level of a high-passed detector; a recover equaliser restores the limited band's
    spectral balance before the bands are summed and the tilt is undone. Runs one frame per call
    at the working rate on the audio thread. */
class KX_Orvel_Algorithm final : public KX_Plugin_Algorithm
{
public:
    KX_Orvel_Algorithm() = default;

    /** Builds everything for a working rate and channel count (1 or 2); allocates. Called
        only from findParameterChanges when rate, factor or channel count change. */
    void init (int sr, int ch);

    /** Whether instances built from now on may run one channel's filter pipelines in AVX
        registers where the processor has them (the default); off keeps them on the baseline
        registers, which give the same output, to compare. */
    static void allowWideRuns (bool allowed) noexcept;

    /** Reads the changed entries of the own stack; flushes when a flush is pending. */
    void findParameterChanges() override;

    /** Copies or merges source into the own stack, then re-reads it and restarts from
        cleared state. */
    void setParameters (KX_ParameterStack& source);

    /** Clears every state and re-reads every parameter. */
    void flush();

    void recalcTiltFilters() noexcept;
    void recalcCrossoverGains() noexcept;
    void recalcDetectHP() noexcept;
    void recalcLookahead() noexcept;

    /** Make-up in dB for hearing the high band alone at a crossover (Hz) and tilt (dB). */
    static double calcFocusListenCompensation (double crossover, double tilt) noexcept;
    /** Make-up in dB for hearing the low band alone at a crossover (Hz). */
    static double calcFocusListenCompensationLF (double crossover) noexcept;
    /** Exponent of the crossover's low-pass curve 1 / ((f / fc)^p + 1). */
    static double crossoverSlope (double crossover) noexcept;

    void processMono (double& in, double& out) override;
    void processStereo (double& inL, double& inR, double& outL, double& outR) override;
    void processMonoSidechain (double& in, double& sc, double& out) override;
    void processStereoSidechain (double& inL, double& inR, double& scL, double& scR, double& outL,
                                 double& outR) override;

    /** Runs n stereo frames in place, left in lane 0 and right in lane 1, without the
        sidechain: the same as processStereo on each frame in turn. Steady stretches run stage
        by stage over runs of frames with the state held locally. Audio thread; allocates
        nothing. */
    void processStereoBlock (S_Sample* frames, int n) noexcept { processBlock<S_Sample> (frames, nullptr, n); }
    /** The same with a stereo sidechain, one key frame per frame: the same as
        processStereoSidechain on each frame in turn. */
    void processStereoSidechainBlock (S_Sample* frames, const S_Sample* keys, int n) noexcept
    {
        processBlock (frames, keys, n);
    }
    /** n mono frames in place: the same as processMono on each frame in turn. */
    void processMonoBlock (double* frames, int n) noexcept { processBlock<double> (frames, nullptr, n); }
    /** The same with one sidechain sample per frame: the same as processMonoSidechain on each
        frame in turn. */
    void processMonoSidechainBlock (double* frames, const double* keys, int n) noexcept
    {
        processBlock (frames, keys, n);
    }

    /** How many more frames the block runs take before one of them completes a crossover
        block (that of the sidechain's split too when keyed): 0 when the next one does. */
    int framesBeforeSplit (bool keyed) const noexcept;

    int getCrossoverBlockSize() const noexcept { return crossoverBlock; }
    int getRecoverBlockSize() const noexcept { return recoverBlock; }
    int getLookaheadSamples() const noexcept { return lookaheadSamples; }
    int getLookaheadCap() const noexcept { return lookaheadCap; }
    int getLookaheadDelay() const noexcept { return lookaheadDelay; }
    int getCrossoverLatency() const noexcept { return crossoverLatency; }
    int getRecoverLatency() const noexcept { return recoverLatency; }
    double getDetectorWindowMs() const noexcept { return detectorWindowMs; }
    int getMeterDecimation() const noexcept { return meterDecimation; }
    /** The crossover's low-band gain per bin (real parts). */
    const arma::cx_vec& getCrossoverCurve() noexcept
    {
        recalcCrossoverGains();
        return crossoverCurve;
    }
    const arma::vec& getCrossoverFreqs() const noexcept { return crossoverFreqs; }
    /** Smoothed gain reduction of a channel in dB (0 or negative). */
    double getMeter (int channel) const noexcept { return meter[(size_t) channel]; }
    double getSoloFade() const noexcept { return soloFade; }
    /** The recover equaliser's smoothed gains of a channel, one per bin. */
    const arma::vec& getRecoverGains (int channel) const noexcept { return smoothedGains[(size_t) channel]; }
    double getMakeup() const noexcept { return makeup; }

private:
    /** One peak holder: holds a peak for the look-ahead, then releases it. */
    struct PeakHolder
    {
        int holdLength = 1;
        double release = 0.0;
        double peak = 0.0;
        int counter = 0;

        double process (double v) noexcept
        {
            if (v >= peak)
            {
                peak = v;
                counter = holdLength;
            }
            else if (counter > 0)
            {
                --counter;
            }
            else
            {
                peak = std::max (v, peak * release);
            }
            return peak;
        }
    };

    /** A linear-phase split of one or two channels: block-wise low band, delayed input. */
    struct Crossover
    {
        std::vector<KX_OLA_Filter> filters;
        std::vector<arma::vec> input, low;
        arma::vec output;
        int fill = 0;
        bool ready = false;
        int readPos = 0;
        bool hasOutput = false;
        KX_SampleBuffer inputDelay;
        /** Per filter, the version of the crossover curve it received last (0: none yet). */
        std::vector<std::uint64_t> curveVersions;

        /** Filters share their work areas with shareWith (when given) and with each other. */
        void setUp (int sr, int ch, const KX_OLA_Filter* shareWith);
        void flush();
    };

    template <int N> void processCommon (const double* in, double* out) noexcept;
    template <int N> void splitBands (Crossover& x, const double* e, double* low, double* high) noexcept;
    /** Filters the crossover's full input block into its low band. */
    template <int N> void runCrossoverBlock (Crossover& x) noexcept;
    template <int N> void runRecover (const double* before, const double* after, double strength) noexcept;
    /** Equalises the recover filter's full blocks into recoverOut. */
    template <int N> void runRecoverBlock (double strength) noexcept;

    /** A Frame is an S_Sample for two channels, a double for one. Without keys the
        sidechain is off; with them it detects, one key per frame. */
    template <typename Frame> void processBlock (Frame* frames, const Frame* keys, int n) noexcept;
    /** Whether the next frames may run as a chunk: no parameter change waits, the tilt and the
        detectors' high-passes (the sidechain's too when keyed) hold still, set up for N
        channels. */
    template <int N> bool canRunChunk (bool keyed) const noexcept;
    /** Frames from the next one up to, not including, the next frame that completes a
        crossover (the sidechain's too when keyed) or recover block after the first; at most
        `remaining`. */
    int chunkLength (int remaining, bool keyed) const noexcept;
    /** processCommon over n frames in place, n from chunkLength; with keys (one per frame) the
        sidechain detects. */
    template <typename Frame> void runChunk (Frame* frames, int n, const Frame* keys) noexcept;
    /** The effective threshold's linear factor for the current depth and active value;
        whether the gain stage works at all. */
    bool followThreshold() noexcept;
    /** The focus listen make-up's goal for the current settings. */
    void lookUpMakeupGoal() noexcept;
    template <int N> void feedMeter() noexcept;
    /** Hands the deepest meter values since the last push to the bridge and starts anew. */
    template <int N> void pushMeterHold() noexcept;
    template <int N>
    void emphasise (std::vector<KX_TiltFilter>& filters, const double* x, double* e, bool midSide) noexcept;
    template <int N> float detect (std::vector<KX_RBJ_Filter>& highPasses, KX_RMS& follower, const double* e) noexcept;

    /** The two channels' gains after the channel mode's coupling: the link in L/R, the
        weight in M/S. */
    void coupleGains (double (&g)[2]) const noexcept;
    void applyTiltToPreEmphasis (double t) noexcept;
    /** Finds the recover bins above the host's Nyquist frequency and the top of the host's band
        below it, from the recover filter's bin frequencies (Hz). Part of init. */
    void setUpRecoverHold (const arma::vec& binFreqs) noexcept;
    /** Holds the ratios above the host's band at the geometric mean of the band's top, so the
        empty oversampled band makes no step in the curve. Audio thread; allocates nothing;
        ratios has the recover filter's bin count. */
    void holdAboveHostBand (arma::vec& ratios) const noexcept;
    /** How many ratios come from the magnitudes: all, or those below the ones
        holdAboveHostBand sets. */
    arma::uword recoverRatiosRead() const noexcept;
    double readParameter (int id, double fallback = 0.0) const noexcept
    {
        return (double) parameters.getValue (id, (float) fallback);
    }

    // Parameter values.
    double active = 0.0;
    double tiltTarget = 0.0;
    double crossover = 4000.0;
    double thresholdDb = 20.0;
    int focusListen = 0;
    int channelMode = 0;
    double linkAmount = 1.0;
    double linkPercent = 0.0;
    double weightPercent = 0.0;
    double recoverPercent = 0.0;
    double recoverFraction = 0.0;

    // Constants of the design.
    static constexpr double lookaheadMs = 2.3;
    static constexpr double cascadeWeight = 0.5;
    static constexpr double recoverSmoothing = 0.5;

    // Derived by init.
    int lookaheadSamples = 100;
    double detectorWindowMs = 100.0;
    int lookaheadCap = 1;
    int crossoverBlock = 0;
    int crossoverLatency = 0;
    int lookaheadDelay = 1;
    int recoverBlock = 0;
    int recoverLatency = 0;
    int meterDecimation = 400;
    double tiltCoeff = 0.0;
    double meterAttack = 0.0;
    double meterRelease = 0.0;
    double soloCoeff = 0.0;
    double makeupCoeff = 0.0;
    /** Linear factor of the effective threshold, recomputed when the dB value moves. */
    double thresholdFactorDb = 0.0;
    double thresholdFactor = 1.0;

    // Tilt state.
    double smoothedTilt = 0.0;
    double lastPreTilt = 0.0;
    double lastDeTilt = 0.0;
    KX_SampleBuffer tiltDelay;
    int tiltLatency = 0;
    double lastTiltWritten = 0.0;
    /** Frames for which the same tilt has been written into the line. */
    int tiltSteadyFrames = 0;

    // Filter sets, one per channel.
    std::vector<KX_TiltFilter> preEmphasis, deEmphasis, scPreEmphasis;
    std::vector<KX_RBJ_Filter> detectHP, scDetectHP;
    std::vector<KX_Limiter> limiters;
    std::vector<PeakHolder> peakHolders, scPeakHolders;
    KX_RMS detector, scDetector;

    Crossover mainCrossover, scCrossover;
    arma::cx_vec crossoverCurve;
    /** The crossover the curve was made for (NaN: none yet). */
    double curveCrossover = std::numeric_limits<double>::quiet_NaN();
    /** Counts the changes of crossoverCurve, so that a split knows its filters have it. */
    std::uint64_t crossoverCurveVersion = 1;
    arma::vec crossoverFreqs;
    /** Natural logarithms of the bin frequencies, for the curve's power law. */
    arma::vec crossoverLogFreqs;

    KX_SampleBuffer highLookahead;
    /** The low band's look-ahead and its alignment with the recover filter in one. */
    KX_SampleBuffer lowDelay;

    // Recover equaliser.
    std::vector<KX_OLA_Filter> recoverFilters;
    std::vector<arma::vec> recoverBefore, recoverAfter, recoverOut, smoothedGains;
    int recoverFill = 0;
    int recoverReadPos = 0;
    bool recoverHasOutput = false;
    arma::vec beforeMags, afterMags, ratio, recoverScratch;
    /** Ratios from this bin up are held (the bin count without oversampling)... */
    arma::uword recoverHoldFrom = 0;
    /** ...at the geometric mean of the bins from here up to it. */
    arma::uword recoverHoldAverageFrom = 0;
    arma::cx_vec recoverCurve;
    KX_LogRebinSpectrum rebin;
    arma::vec rebinned;
    KX_Hermite_Interpolation interpolation;
    arma::vec interpolated;
    /** The ratios `interpolated` was made from, while interpolatedValid. */
    arma::vec interpolatedFrom;
    bool interpolatedValid = false;

    // Meters.
    double meter[2] = {0.0, 0.0};
    double meterHold[2] = {0.0, 0.0};
    int meterCounter = 0;
    std::vector<arma::Col<double>> meterPayload;

    // Focus listen.
    double soloFade = 0.0;
    double makeup = 1.0;
    /** The make-up gain goal and the settings it was looked up for (none yet: NaN). */
    double makeupGoal = 1.0;
    struct
    {
        int focusListen = 0;
        double crossover = std::numeric_limits<double>::quiet_NaN();
        double tilt = 0.0;
    } makeupFor;

    /** Work areas of a chunk, one entry per frame, sized by init to the recover block. */
    template <typename Frame> struct ChunkWork
    {
        std::vector<Frame> emphasised, delayed, low, keyEmphasised, keyDelayed;
        // The limiter's gains, then their gain reductions in dB for the meters.
        std::vector<Frame> gain;

        void setUp (int frames);
    };
    template <typename Frame> ChunkWork<Frame>& chunkWork() noexcept
    {
        if constexpr (std::is_same_v<Frame, double>)
            return monoChunk;
        else
            return stereoChunk;
    }
    ChunkWork<S_Sample> stereoChunk;
    ChunkWork<double> monoChunk;
    std::vector<float> chunkLevel, chunkKeyLevel;
    std::vector<double> chunkFade;

    // One channel's pipelines run in AVX registers (see allowWideRuns).
    bool wideRuns = false;

    // Sidechain of the current frame.
    bool sidechainActive = false;
    double sidechain[2] = {0.0, 0.0};
};
