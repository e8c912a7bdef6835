// The per-frame signal chain: the four process calls and processCommon behind them.

#include "dsp/KX_Orvel_Algorithm.h"

#include "dsp/KXP.h"
#include "dsp/KX_Algorithm_GUI_Bridge.h"
#include "dsp/KX_Orvel_Algorithm_Shared.h"

#include <algorithm>
#include <cassert>
#include <cmath>

using namespace orvel_limiter;

void KX_Orvel_Algorithm::processMono (double& in, double& out)
{
    sidechainActive = false;
    const double frame[1] = {in};
    processCommon<1> (frame, &out);
}

void KX_Orvel_Algorithm::processMonoSidechain (double& in, double& sc, double& out)
{
    sidechainActive = true;
    sidechain[0] = sc;
    const double frame[1] = {in};
    processCommon<1> (frame, &out);
}

void KX_Orvel_Algorithm::processStereo (double& inL, double& inR, double& outL, double& outR)
{
    sidechainActive = false;
    const double frame[2] = {inL, inR};
    double result[2];
    processCommon<2> (frame, result);
    outL = result[0];
    outR = result[1];
}

void KX_Orvel_Algorithm::processStereoSidechain (double& inL, double& inR, double& scL, double& scR, double& outL,
                                                 double& outR)
{
    sidechainActive = true;
    sidechain[0] = scL;
    sidechain[1] = scR;
    const double frame[2] = {inL, inR};
    double result[2];
    processCommon<2> (frame, result);
    outL = result[0];
    outR = result[1];
}

void KX_Orvel_Algorithm::applyTiltToPreEmphasis (double t) noexcept
{
    for (auto& f : preEmphasis)
        f.setTilt (t);
    for (auto& f : scPreEmphasis)
        f.setTilt (t);
}

template <int N> void KX_Orvel_Algorithm::splitBands (Crossover& x, const double* e, double* low, double* high) noexcept
{
    if constexpr (N == 2)
        x.inputDelay.addValueStereo (e[0], e[1]);
    else
        x.inputDelay.addValueMono (e[0]);

    for (int c = 0; c < N; ++c)
        x.input[(size_t) c][(arma::uword) x.fill] = e[c];
    ++x.fill;
    x.ready = x.fill >= (int) x.input.front().n_elem;

    if (x.ready)
        runCrossoverBlock<N> (x);

    if (! x.hasOutput)
    {
        for (int c = 0; c < N; ++c)
            low[c] = high[c] = 0.0;
        return;
    }

    double delayed[2];
    if constexpr (N == 2)
        x.inputDelay.getDelayedStereo (delayed[0], delayed[1]);
    else
        delayed[0] = x.inputDelay.getDelayedMono();

    for (int c = 0; c < N; ++c)
    {
        low[c] = x.low[(size_t) c][(arma::uword) x.readPos];
        high[c] = delayed[c] - low[c];
    }
    ++x.readPos;
    x.hasOutput = x.readPos < (int) x.low.front().n_elem;
}

template <int N> void KX_Orvel_Algorithm::runCrossoverBlock (Crossover& x) noexcept
{
    x.fill = 0;
    x.ready = false;
    // A crossover automated every host block moves several times per crossover block: the
    // curve is made for the value at the block's end only.
    recalcCrossoverGains();
    for (int c = 0; c < N; ++c)
    {
        auto& filter = x.filters[(size_t) c];
        filter.process_block_get_mags (x.input[(size_t) c], nullptr);
        // A filter that has the curve already need not compare it bin by bin.
        auto& version = x.curveVersions[(size_t) c];
        if (version == crossoverCurveVersion)
            filter.eq_block_kept_curve (x.output);
        else
            filter.eq_block (crossoverCurve, x.output);
        version = crossoverCurveVersion;
        x.low[(size_t) c].swap (x.output);
    }
    x.readPos = 0;
    x.hasOutput = true;
}

template <int N> void KX_Orvel_Algorithm::feedMeter() noexcept
{
    if (guiBridge == nullptr)
        return;

    ++meterCounter;
    for (int c = 0; c < N; ++c)
        meterHold[c] = std::min (meterHold[c], meter[c]);

    if (meterCounter >= meterDecimation)
        pushMeterHold<N>();
}

template <int N> void KX_Orvel_Algorithm::pushMeterHold() noexcept
{
    meterCounter = 0;
    meterPayload[0][0] = meterHold[0];
    meterPayload[1][0] = meterHold[N - 1];
    guiBridge->pushData (meterPayload);
    meterHold[0] = meterHold[1] = 0.0;
}

template <int N>
void KX_Orvel_Algorithm::emphasise (std::vector<KX_TiltFilter>& filters, const double* x, double* e,
                                    bool midSide) noexcept
{
    // The filters run even while the low band is soloed, which hears the raw input.
    double emphasised[2] = {x[0], N == 2 ? x[1] : 0.0};
    KX_TiltFilter::processSideBySide (filters.data(), emphasised, N);
    for (int c = 0; c < N; ++c)
        e[c] = focusListen == 1 ? x[c] : emphasised[c];
    if (midSide)
    {
        const double mid = (e[0] + e[1]) * 0.5, side = (e[0] - e[1]) * 0.5;
        e[0] = mid;
        e[1] = side;
    }
}

template <int N>
float KX_Orvel_Algorithm::detect (std::vector<KX_RBJ_Filter>& highPasses, KX_RMS& follower, const double* e) noexcept
{
    double h[2] = {0.0, 0.0};
    for (int c = 0; c < N; ++c)
        h[c] = highPasses[(size_t) c].process (e[c]);
    return follower.calc ((float) (N == 2 ? (h[0] + h[1]) * 0.5 : h[0]));
}

bool KX_Orvel_Algorithm::followThreshold() noexcept
{
    // Threshold relative to the level; inactive raises it to the no-limiting level.
    const double effectiveDb = thresholdDb + (maxThresholdDb - thresholdDb) * (1.0 - std::clamp (active, 0.0, 1.0));
    if (effectiveDb != thresholdFactorDb)
    {
        thresholdFactorDb = effectiveDb;
        thresholdFactor = dbToGain (effectiveDb);
    }
    return effectiveDb < noLimitingDb;
}

void KX_Orvel_Algorithm::lookUpMakeupGoal() noexcept
{
    // The goal follows focus listen, crossover and tilt, which move far more rarely than
    // frames pass: it is looked up again only when one of them has changed.
    if (focusListen != makeupFor.focusListen || crossover != makeupFor.crossover || tiltTarget != makeupFor.tilt)
    {
        makeupFor = {focusListen, crossover, tiltTarget};
        makeupGoal = 1.0;
        if (focusListen == 1)
            makeupGoal = dbToGain (calcFocusListenCompensationLF (crossover) - 3.0);
        else if (focusListen == 2)
            makeupGoal = dbToGain (calcFocusListenCompensation (crossover, tiltTarget) - 3.0);
    }
}

template <int N> void KX_Orvel_Algorithm::processCommon (const double* in, double* out) noexcept
{
    if (parameters.totalChanges > 0 || flushPending)
        findParameterChanges();

    if (numChannels < N || mainCrossover.filters.empty())
    {
        // Set up for fewer channels than this call carries: pass the frame through untouched.
        assert (false);
        for (int c = 0; c < N; ++c)
            out[c] = in[c];
        return;
    }

    const bool withSidechain = sidechainActive;

    // Tilt: smoothed per frame; the pre-emphasis follows at once, the de-emphasis with the
    // audio's delay.
    smoothedTilt += (tiltTarget - smoothedTilt) * tiltCoeff;
    if (std::abs (smoothedTilt - lastPreTilt) > 0.001)
    {
        lastPreTilt = smoothedTilt;
        applyTiltToPreEmphasis (smoothedTilt);
    }

    // Once the tilt has held still for the whole latency, every slot the line will read holds
    // that value and the de-emphasis has caught up: the line rests until the tilt moves.
    const bool tiltSteady = smoothedTilt == lastTiltWritten;
    if (! tiltSteady || tiltSteadyFrames < tiltLatency)
    {
        tiltSteadyFrames = tiltSteady ? tiltSteadyFrames + 1 : 0;
        lastTiltWritten = smoothedTilt;

        tiltDelay.addValueMono (smoothedTilt);
        if (const double delayedTilt = tiltDelay.getDelayedMono(); delayedTilt != lastDeTilt)
        {
            lastDeTilt = delayedTilt;
            for (auto& f : deEmphasis)
                f.setTilt (-delayedTilt);
        }
    }

    const bool midSide = N == 2 && channelMode == 1;
    double e[2];
    emphasise<N> (preEmphasis, in, e, midSide);
    float level = detect<N> (detectHP, detector, e);

    // The main detector keeps running beside the sidechain, unheard.
    double es[2] = {0.0, 0.0};
    if (withSidechain)
    {
        emphasise<N> (scPreEmphasis, sidechain, es, midSide);
        level = detect<N> (scDetectHP, scDetector, es);
    }

    const bool limiting = followThreshold();
    const double threshold = std::max (gainFloor, (double) level * thresholdFactor);

    double low[2], high[2];
    splitBands<N> (mainCrossover, e, low, high);

    double scLow[2], scHigh[2];
    if (withSidechain)
        splitBands<N> (scCrossover, es, scLow, scHigh);

    double hd[2];
    delayFrame<N> (highLookahead, high, hd);

    double hl[2];
    if (limiting)
    {
        double g[2];
        for (int c = 0; c < N; ++c)
        {
            auto& holder = withSidechain ? scPeakHolders[(size_t) c] : peakHolders[(size_t) c];
            const double peak = holder.process (std::abs (withSidechain ? scHigh[c] : high[c]));
            const double target = peak > threshold ? threshold / peak : 1.0;
            g[c] = limiters[(size_t) c].process (target, cascadeWeight);
        }

        if constexpr (N == 2)
            coupleGains (g);

        const S_Sample dbs = meterDb (S_Sample (g[0], g[N - 1]));
        for (int c = 0; c < N; ++c)
        {
            hl[c] = g[c] * hd[c];
            const double db = c == 0 ? dbs.left : dbs.right;
            const double k = meter[c] > db ? meterAttack : meterRelease;
            meter[c] = k * meter[c] + (1.0 - k) * db;
        }
    }
    else
    {
        for (int c = 0; c < N; ++c)
        {
            hl[c] = hd[c];
            meter[c] *= meterRelease;
        }
    }

    double lowAligned[2];
    delayFrame<N> (lowDelay, low, lowAligned);

    // Focus listen: fade to one band with its make-up; delta stops the solo.
    const double delta = readParameter (KXP.delta);
    const double soloTarget = focusListen != 0 && delta < 0.5 ? 1.0 : 0.0;
    soloFade += (soloTarget - soloFade) * soloCoeff;
    lookUpMakeupGoal();
    makeup += (makeupGoal - makeup) * makeupCoeff;

    const double f = soloFade;
    const double lowGain = focusListen == 1 ? 1.0 - f + f * makeup : (focusListen == 2 ? 1.0 - f : 1.0);
    const double highGain = f > 0.001 ? (focusListen == 1 ? 1.0 - f : 1.0 - f + f * makeup) : 1.0;

    double before[2], after[2];
    for (int c = 0; c < N; ++c)
    {
        before[c] = highGain * hd[c];
        after[c] = highGain * hl[c];
    }

    // Neutral recover: the curve stays flat while the filter keeps running and its latency.
    double strength = recoverFraction;
    const bool deltaWithoutRecover = delta > 0.5 && readParameter (KXP.delta_include_recover) < 0.5;
    if (deltaWithoutRecover || ! limiting)
        strength = 0.0;
    if (strength <= 0.001)
        for (int c = 0; c < N; ++c)
            before[c] = after[c];

    runRecover<N> (before, after, strength);

    double y[2];
    for (int c = 0; c < N; ++c)
        y[c] = lowGain * lowAligned[c];
    if (recoverHasOutput)
    {
        for (int c = 0; c < N; ++c)
            y[c] += recoverOut[(size_t) c][(arma::uword) recoverReadPos];
        ++recoverReadPos;
        recoverHasOutput = recoverReadPos < recoverBlock;
    }

    if (midSide)
    {
        const double l = y[0] + y[1], r = y[0] - y[1];
        y[0] = l;
        y[1] = r;
    }

    double z[2] = {y[0], N == 2 ? y[1] : 0.0};
    KX_TiltFilter::processSideBySide (deEmphasis.data(), z, N);
    for (int c = 0; c < N; ++c)
        out[c] = (1.0 - f) * z[c] + f * y[c];

    feedMeter<N>();
}

// The block runs take these steps too, and fall back to single frames.
template void KX_Orvel_Algorithm::processCommon<1> (const double*, double*) noexcept;
template void KX_Orvel_Algorithm::processCommon<2> (const double*, double*) noexcept;
template void KX_Orvel_Algorithm::runCrossoverBlock<1> (Crossover&) noexcept;
template void KX_Orvel_Algorithm::runCrossoverBlock<2> (Crossover&) noexcept;
template void KX_Orvel_Algorithm::pushMeterHold<1>() noexcept;
template void KX_Orvel_Algorithm::pushMeterHold<2>() noexcept;
