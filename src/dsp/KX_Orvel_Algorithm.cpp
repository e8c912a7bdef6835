#include "dsp/KX_Orvel_Algorithm.h"

#include "dsp/KXP.h"
#include "dsp/KX_Orvel_Algorithm_Shared.h"
#include "dsp/vfilters.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <limits>

using namespace orvel_limiter;

namespace
{
// Above the host's Nyquist frequency the oversampled band carries no signal of the host's; the
// recover ratio there is held at the geometric mean of the host's band from this fraction of
// its Nyquist frequency up.
constexpr double hostBandTop = 0.75;

constexpr int crossoverReferenceBlock = 2048;
constexpr int recoverReferenceBlock = 512;
constexpr int referenceRate = 44100;
constexpr double detectorQ = 0.707;
constexpr int highPassType = 1;
constexpr int maxOversampling = 8;

std::atomic<bool> wideRunsAllowed{true};

/** Piecewise-linear lookup over the crossover breakpoints. */
double interpolateTable (const double (&row)[7], double crossover) noexcept
{
    static constexpr double breakpoints[7] = {500.0, 1000.0, 2000.0, 4000.0, 6000.0, 9000.0, 15000.0};
    const double fc = std::clamp (crossover, breakpoints[0], breakpoints[6]);
    for (int i = 0; i < 6; ++i)
    {
        const double lo = breakpoints[i], hi = breakpoints[i + 1];
        if (fc >= lo && fc <= hi)
        {
            const double u = (fc - lo) / (hi - lo);
            return row[i] + u * (row[i + 1] - row[i]);
        }
    }
    return row[6];
}

/** Decibels of frequency, the axis on which the recover curve is interpolated. */
void toDbOfFrequency (arma::vec& v) noexcept
{
    for (auto& x : v)
        x = dbPerNeperFloat * std::log (std::max (1.0e-37, x));
}
} // namespace

//==============================================================================
void KX_Orvel_Algorithm::Crossover::setUp (int sr, int ch, const KX_OLA_Filter* shareWith)
{
    filters.resize ((size_t) ch);
    int block = 0;
    for (auto& f : filters)
    {
        block = f.init (sr, referenceRate, crossoverReferenceBlock, "linear", 0.5, shareWith);
        // Every channel of both splits filters with the one crossover curve.
        f.share_kernel_designs();
        shareWith = &f;
    }

    input.assign ((size_t) ch, arma::vec ((arma::uword) block, arma::fill::zeros));
    low.assign ((size_t) ch, arma::vec ((arma::uword) block, arma::fill::zeros));
    output.zeros ((arma::uword) block);
    fill = 0;
    ready = false;
    curveVersions.assign ((size_t) ch, 0);

    const int latency = filters.front().get_latency_samples();
    inputDelay.setSize (latency + 2, ch == 1 ? 1 : 2);
    inputDelay.setDelay (latency);
    inputDelay.flush();
    readPos = 0;
    hasOutput = false;
}

void KX_Orvel_Algorithm::Crossover::flush()
{
    // input is filled before a block is handed over and low before it is read: neither needs
    // clearing.
    for (auto& f : filters)
        f.flush();
    fill = 0;
    ready = false;
    inputDelay.flush();
    readPos = 0;
    hasOutput = false;
}

void KX_Orvel_Algorithm::allowWideRuns (bool allowed) noexcept
{
    wideRunsAllowed.store (allowed, std::memory_order_relaxed);
}

void KX_Orvel_Algorithm::init (int sr, int ch)
{
    assert (sr > 0 && (ch == 1 || ch == 2));
    wideRuns = wideRunsAllowed.load (std::memory_order_relaxed) && vfilters_detail::cpuHasAvx();
    sampleRate = sr;
    numChannels = ch;
    meterDecimation = std::max (1, (int) ((float) sr / 120.0f));

    for (auto* set : {&preEmphasis, &deEmphasis})
    {
        set->resize ((size_t) ch);
        for (auto& f : *set)
            f.setSampleRate (sr);
    }

    smoothedTilt = lastPreTilt = tiltTarget;
    tiltCoeff = 1.0 / (0.05 * sr);

    mainCrossover.setUp (sr, ch, nullptr);
    crossoverBlock = (int) mainCrossover.input.front().n_elem;
    crossoverLatency = mainCrossover.filters.front().get_latency_samples();
    mainCrossover.filters.front().get_freqs (crossoverFreqs);
    crossoverLogFreqs = arma::log (crossoverFreqs);
    crossoverCurve.zeros ((arma::uword) crossoverBlock / 2 + 1);
    curveCrossover = std::numeric_limits<double>::quiet_NaN();
    ++crossoverCurveVersion;
    recalcCrossoverGains();

    // Every high-pass, also one added by a change of channel count, gets its coefficients here.
    detectHP.resize ((size_t) ch);
    scDetectHP.resize ((size_t) ch);
    for (auto* set : {&detectHP, &scDetectHP})
        for (auto& f : *set)
        {
            f.setSampleRate (sr);
            f.calcCoeff (highPassType, crossover, detectorQ, 1.0);
        }

    scPreEmphasis.resize ((size_t) ch);
    for (auto& f : scPreEmphasis)
        f.setSampleRate (sr);
    recalcTiltFilters();

    // The sidechain's split runs right after the main one on the same thread: one workspace.
    scCrossover.setUp (sr, ch, &mainCrossover.filters.front());

    lookaheadCap = std::max (1, crossoverBlock / 2);
    detectorWindowMs = crossoverBlock * 1000.0 / sr;
    lookaheadSamples = std::max (1, (int) (sr * lookaheadMs / 1000.0));
    // Room for the look-ahead to grow by up to factor - 1 when the latency is rounded.
    const int lookaheadRoom = std::max (lookaheadSamples, lookaheadCap) + maxOversampling;
    highLookahead.setSize (lookaheadRoom + 2, ch == 1 ? 1 : 2);

    for (auto* rms : {&detector, &scDetector})
    {
        rms->setSampleRate ((float) sr);
        rms->setWindow ((float) detectorWindowMs);
        rms->setExponent (2.0f);
        rms->setInitValue (0.0f);
    }

    limiters.resize ((size_t) ch);
    for (auto& l : limiters)
    {
        l.att1 = l.att2 = std::exp (-1.0 / (0.0005 * sr));
        l.rel1 = std::exp (-1.0 / (0.01 * sr));
        l.rel2 = std::exp (-1.0 / (0.05 * sr));
    }
    for (auto* set : {&peakHolders, &scPeakHolders})
    {
        set->assign ((size_t) ch, PeakHolder{});
        for (auto& p : *set)
        {
            p.holdLength = lookaheadSamples;
            p.release = lookaheadSamples > 1 ? std::exp (-1.0 / (2.0 * lookaheadSamples)) : 0.0;
        }
    }

    meterAttack = std::exp (-1.0 / (0.002 * sr));
    meterRelease = std::exp (-1.0 / (0.02 * sr));
    meter[0] = meter[1] = 0.0;
    makeup = 1.0;
    makeupCoeff = 1.0 / (0.01 * sr);
    soloCoeff = 1.0 / (0.05 * sr);

    recoverFilters.resize ((size_t) ch);
    const KX_OLA_Filter* shareWith = nullptr;
    for (auto& f : recoverFilters)
    {
        recoverBlock = f.init (sr, referenceRate, recoverReferenceBlock, "minimum", 0.5, shareWith);
        // The recover stage tolerates single-precision differences in how it filters, and its
        // kernel changes nearly every block while the limiter works: overlap-save spares the
        // priming of every new kernel.
        f.use_overlap_save();
        shareWith = &f;
    }

    const auto br = (arma::uword) recoverBlock;
    const auto bins = br / 2 + 1;
    recoverBefore.assign ((size_t) ch, arma::vec (br, arma::fill::zeros));
    recoverAfter.assign ((size_t) ch, arma::vec (br, arma::fill::zeros));
    recoverOut.assign ((size_t) ch, arma::vec (br, arma::fill::zeros));
    smoothedGains.assign ((size_t) ch, arma::vec (bins, arma::fill::ones));
    recoverFill = 0;
    recoverScratch.zeros (br);
    beforeMags.zeros (bins);
    afterMags.zeros (bins);
    ratio.zeros (bins);
    recoverCurve.zeros (bins);
    // A chunk never spans more than one recover block.
    // One channel or two: the other's work areas go.
    stereoChunk.setUp (ch == 2 ? recoverBlock : 0);
    monoChunk.setUp (ch == 1 ? recoverBlock : 0);
    chunkLevel.assign ((size_t) recoverBlock, 0.0f);
    chunkKeyLevel.assign ((size_t) recoverBlock, 0.0f);
    chunkFade.assign ((size_t) recoverBlock, 0.0);
    recoverReadPos = 0;
    recoverHasOutput = false;

    recoverLatency = recoverFilters.front().get_latency_samples();
    // The low band waits for the look-ahead and then for the recover filter; one delay line
    // does both.
    lowDelay.setSize (lookaheadRoom + recoverLatency + 2, ch == 1 ? 1 : 2);
    lowDelay.setDelay (recoverLatency);
    lowDelay.flush();

    arma::vec freqs;
    recoverFilters.front().get_freqs (freqs);
    setUpRecoverHold (freqs);
    // Above the host's band the ratios are held, so their magnitudes are never read.
    for (auto& f : recoverFilters)
        f.set_magnitudes_read (recoverRatiosRead());
    freqs (0) = 1.0;
    arma::vec bands = rebin.init (freqs, 20.0, sr / 2.0, 3, 1);
    rebinned.zeros (bands.n_elem);
    toDbOfFrequency (bands);
    toDbOfFrequency (freqs);
    interpolation.init (bands, freqs, false, false);
    interpolated.zeros (bins);
    interpolatedFrom.zeros (bins);
    interpolatedValid = false;

    recalcLookahead();

    const int latency = recoverLatency + lookaheadDelay + crossoverLatency;
    parameters.set (KXP.latencySamples, (float) latency, true);
    tiltDelay.setSize (latency + 2, 1);
    tiltDelay.setDelay (latency);
    tiltLatency = latency;
    tiltSteadyFrames = 0;

    lastDeTilt = tiltTarget;
    for (auto& f : deEmphasis)
        f.setTilt (-tiltTarget);

    meterPayload.assign (2, arma::Col<double> (1, arma::fill::zeros));
    meterCounter = 0;
    meterHold[0] = meterHold[1] = 0.0;
}

void KX_Orvel_Algorithm::findParameterChanges()
{
    if (parameters.totalChanges > 0)
    {
        if (parameters.isChanged (KXP.active))
            active = readParameter (KXP.active);

        const int hostRate = (int) readParameter (KXP.hostSampleRate);
        const int factor = std::max (1, (int) readParameter (KXP.oversampling));
        const int channels = (int) readParameter (KXP.numChannels);
        if (parameters.isChanged (KXP.hostSampleRate) || parameters.isChanged (KXP.oversampling) ||
            parameters.isChanged (KXP.numChannels))
        {
            // A rate of 0 or an odd channel count cannot be processed; keep to what can.
            init (std::max (1, hostRate) * factor, std::clamp (channels, 1, 2));
        }

        if (parameters.isChanged (KXP.tilt))
            tiltTarget = readParameter (KXP.tilt);

        if (parameters.isChanged (KXP.crossover))
        {
            // The curve follows when a crossover block needs it.
            crossover = readParameter (KXP.crossover);
            recalcDetectHP();
            recalcTiltFilters();
        }

        focusListen = (int) readParameter (KXP.focus_listen);

        if (parameters.isChanged (KXP.depth))
            thresholdDb = maxThresholdDb - 3.0 * readParameter (KXP.depth);

        if (parameters.isChanged (KXP.recover))
        {
            recoverPercent = readParameter (KXP.recover);
            recoverFraction = recoverPercent / 100.0;
        }

        const bool modeChanged = parameters.isChanged (KXP.ch_mode);
        const bool linkChanged = parameters.isChanged (KXP.ch_link_lr);
        const bool weightChanged = parameters.isChanged (KXP.ch_weight_ms);
        if (modeChanged)
            channelMode = (int) readParameter (KXP.ch_mode);
        if (linkChanged)
            linkPercent = readParameter (KXP.ch_link_lr);
        if (weightChanged)
            weightPercent = readParameter (KXP.ch_weight_ms);
        if (modeChanged || linkChanged || weightChanged)
            linkAmount = channelMode == 1 ? 0.0 : linkPercent / 100.0;

        parameters.consumeChanges();
    }

    if (flushPending)
    {
        flush();
        flushPending = false;
    }
}

void KX_Orvel_Algorithm::setParameters (KX_ParameterStack& source)
{
    parameters.copyFrom (source);
    flushPending = true;
    findParameterChanges();
}

void KX_Orvel_Algorithm::flush()
{
    for (int c = 0; c < (int) preEmphasis.size(); ++c)
    {
        preEmphasis[(size_t) c].clear();
        deEmphasis[(size_t) c].clear();
    }
    for (auto& l : limiters)
        l.flush();

    mainCrossover.flush();
    highLookahead.flush();

    const double t = readParameter (KXP.tilt);
    tiltTarget = t;
    tiltDelay.flush (t);
    lastTiltWritten = t;
    tiltSteadyFrames = tiltLatency;
    lastDeTilt = t;
    for (auto& f : preEmphasis)
        f.setTilt (t);
    for (auto& f : deEmphasis)
        f.setTilt (-t);
    smoothedTilt = lastPreTilt = t;

    active = readParameter (KXP.active);
    thresholdDb = maxThresholdDb - 3.0 * readParameter (KXP.depth);
    crossover = readParameter (KXP.crossover);
    focusListen = (int) readParameter (KXP.focus_listen);
    soloFade = focusListen >= 1 ? 1.0 : 0.0;
    channelMode = (int) readParameter (KXP.ch_mode);
    linkPercent = readParameter (KXP.ch_link_lr);
    weightPercent = readParameter (KXP.ch_weight_ms);
    recoverPercent = readParameter (KXP.recover);
    recoverFraction = recoverPercent / 100.0;
    linkAmount = channelMode == 1 ? 0.0 : linkPercent / 100.0;

    recalcCrossoverGains();
    recalcDetectHP();
    recalcTiltFilters();
    recalcLookahead();

    for (auto& f : detectHP)
        f.flush();
    detector.flush();
    meter[0] = meter[1] = 0.0;
    // The deepest values held so far belong to the audio before the restart; an instance
    // linked to the bridge again later must not report them.
    meterHold[0] = meterHold[1] = 0.0;
    for (auto& p : peakHolders)
        p.peak = 0.0, p.counter = 0;
    makeup = 1.0;

    for (auto& f : scPreEmphasis)
        f.clear();
    for (auto& f : scDetectHP)
        f.flush();
    scDetector.flush();
    scCrossover.flush();
    for (auto& p : scPeakHolders)
        p.peak = 0.0, p.counter = 0;

    recoverFill = 0;
    for (auto* set : {&recoverBefore, &recoverAfter, &recoverOut})
        for (auto& c : *set)
            c.zeros();
    for (auto& f : recoverFilters)
        f.flush();
    for (auto& g : smoothedGains)
        g.ones();
    recoverReadPos = 0;
    recoverHasOutput = false;
    lowDelay.flush();
}

void KX_Orvel_Algorithm::recalcTiltFilters() noexcept
{
    for (auto& f : preEmphasis)
        f.setTilt (tiltTarget);
    for (auto& f : scPreEmphasis)
        f.setTilt (tiltTarget);
}

double KX_Orvel_Algorithm::crossoverSlope (double fc) noexcept
{
    // From 2 at 500 Hz to 4 at 4000 Hz (three octaves), constant outside.
    if (fc < 500.0)
        return 2.0;
    const double x = std::log (fc / 500.0) / std::log (8.0);
    return 2.0 + 2.0 * std::clamp (x, 0.0, 1.0);
}

void KX_Orvel_Algorithm::recalcCrossoverGains() noexcept
{
    if (mainCrossover.filters.empty() || crossoverCurve.n_elem != crossoverFreqs.n_elem ||
        crossoverLogFreqs.n_elem != crossoverFreqs.n_elem || crossover == curveCrossover)
        return;
    curveCrossover = crossover;

    const double p = crossoverSlope (crossover);
    // (f / fc)^p as exp (p (ln f − ln fc)) with ln f kept from init: one exp per bin where a
    // pow would take a log and an exp (bin 0 has ln f = −inf and so the gain 1).
    const double logCrossover = std::log (crossover);
    for (arma::uword k = 0; k < crossoverFreqs.n_elem; ++k)
    {
        const double ratioToThePowerP = std::exp (p * (crossoverLogFreqs[k] - logCrossover));
        crossoverCurve[k] = std::complex<double> (1.0 / (ratioToThePowerP + 1.0), 0.0);
    }
    ++crossoverCurveVersion;
}

void KX_Orvel_Algorithm::recalcDetectHP() noexcept
{
    for (auto* set : {&detectHP, &scDetectHP})
        for (auto& f : *set)
            f.calcCoeff (highPassType, crossover, detectorQ, 1.0);
}

void KX_Orvel_Algorithm::recalcLookahead() noexcept
{
    lookaheadDelay = std::min (std::max (1, lookaheadSamples), lookaheadCap);
    const int factor = sampleRate / std::max (1, (int) readParameter (KXP.hostSampleRate));
    const int lr = recoverFilters.empty() ? 0 : recoverFilters.front().get_latency_samples();

    // The total latency must be a whole number of host samples.
    if (factor > 1)
        if (const int r = (lookaheadDelay + crossoverLatency + lr) % factor; r != 0)
            lookaheadDelay += factor - r;

    highLookahead.setDelay (lookaheadDelay);
    lowDelay.setDelay (lookaheadDelay + lr);
    parameters.set (KXP.latencySamples, (float) (lookaheadDelay + crossoverLatency + lr), true);
}

double KX_Orvel_Algorithm::calcFocusListenCompensation (double crossover, double tilt) noexcept
{
    static constexpr double flat[7] = {1.4, 1.9, 2.7, 4.3, 5.8, 9.9, 18.4};
    static constexpr double upTilt[7] = {3.1, 3.3, 3.8, 4.9, 6.1, 10.0, 18.4};
    static constexpr double downTilt[7] = {-1.5, -0.3, 1.3, 3.7, 5.5, 9.7, 18.2};

    const double base = interpolateTable (flat, crossover);
    if (tilt > 0.0)
        return base + std::min (1.0, tilt / 12.0) * (interpolateTable (upTilt, crossover) - base);
    return base + std::min (1.0, -tilt / 12.0) * (interpolateTable (downTilt, crossover) - base);
}

double KX_Orvel_Algorithm::calcFocusListenCompensationLF (double crossover) noexcept
{
    static constexpr double lowBand[7] = {3.0, 3.0, 3.0, 3.0, 2.2, 1.4, 0.7};
    return interpolateTable (lowBand, crossover);
}

void KX_Orvel_Algorithm::setUpRecoverHold (const arma::vec& binFreqs) noexcept
{
    const int factor = sampleRate / std::max (1, (int) readParameter (KXP.hostSampleRate));
    recoverHoldFrom = binFreqs.n_elem;
    recoverHoldAverageFrom = binFreqs.n_elem;
    if (factor <= 1)
        return;

    const double hostNyquist = 0.5 * sampleRate / factor;
    for (arma::uword k = 0; k < binFreqs.n_elem; ++k)
    {
        if (recoverHoldAverageFrom == binFreqs.n_elem && binFreqs[k] >= hostBandTop * hostNyquist)
            recoverHoldAverageFrom = k;
        if (binFreqs[k] > hostNyquist)
        {
            recoverHoldFrom = k;
            break;
        }
    }
}

arma::uword KX_Orvel_Algorithm::recoverRatiosRead() const noexcept
{
    const bool held = recoverHoldFrom < ratio.n_elem && recoverHoldAverageFrom < recoverHoldFrom;
    return held ? recoverHoldFrom : ratio.n_elem;
}

template <typename Frame> void KX_Orvel_Algorithm::ChunkWork<Frame>::setUp (int frames)
{
    for (auto* v : {&emphasised, &delayed, &low, &keyEmphasised, &keyDelayed, &gain})
        v->assign ((size_t) frames, Frame{});
}
