// Block runs: steady stretches of frames run stage by stage with the state held locally, for
// one channel or two, and fall back to single frames around changes.

#include "dsp/KX_Orvel_Algorithm.h"

#include "dsp/KXP.h"
#include "dsp/KX_Orvel_Algorithm_Shared.h"
#include "dsp/vfilters.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

using namespace orvel_limiter;

// Named rather than anonymous: the chunk's lambdas, closures of a member template, hold these
// types (the functions stay internal).
namespace orvel_limiter::block_runs
{
/** meterDb of n stereo gains in place, two frames per logarithm. */
static void toMeterDb (S_Sample* gains, int n) noexcept
{
    int i = 0;
    for (; i + 1 < n; i += 2)
    {
        const __m128 ln = meterLog (_mm_movelh_ps (meterGain (gains[i]), meterGain (gains[i + 1])));
        gains[i] = dbPerNeper * S_Sample (_mm_cvtps_pd (ln));
        gains[i + 1] = dbPerNeper * S_Sample (_mm_cvtps_pd (_mm_movehl_ps (ln, ln)));
    }
    if (i < n)
        gains[i] = meterDb (gains[i]);
}

/** meterDb of n mono gains in place, four frames per logarithm. */
static void toMeterDb (double* gains, int n) noexcept
{
    const __m128d floor = _mm_set1_pd (gainFloor), scale = _mm_set1_pd (dbPerNeper);
    int i = 0;
    for (; i + 3 < n; i += 4)
    {
        const __m128 low = _mm_cvtpd_ps (_mm_max_pd (_mm_loadu_pd (gains + i), floor));
        const __m128 high = _mm_cvtpd_ps (_mm_max_pd (_mm_loadu_pd (gains + i + 2), floor));
        const __m128 ln = meterLog (_mm_movelh_ps (low, high));
        _mm_storeu_pd (gains + i, _mm_mul_pd (scale, _mm_cvtps_pd (ln)));
        _mm_storeu_pd (gains + i + 2, _mm_mul_pd (scale, _mm_cvtps_pd (_mm_movehl_ps (ln, ln))));
    }
    for (; i < n; ++i)
        gains[i] = meterDb (S_Sample (gains[i])).left;
}

// A Frame holds one instant of one or two channels: a double, or an S_Sample whose two lanes
// are the channels.

/** Lane c of a frame (a double is its own only lane). */
[[gnu::always_inline]] inline double laneOf (S_Sample v, int c) noexcept
{
    return v[c];
}

[[gnu::always_inline]] inline double laneOf (double v, int) noexcept
{
    return v;
}

/** A frame from two channels' values; one channel takes the first. */
template <typename Frame> [[gnu::always_inline]] inline Frame pack (double l, [[maybe_unused]] double r) noexcept
{
    if constexpr (isStereo<Frame>)
        return S_Sample (l, r);
    else
        return l;
}

/** The frame at pos of per-channel columns, and its store. */
template <typename Frame>
[[gnu::always_inline]] inline Frame gather (const std::vector<arma::vec>& columns, int pos) noexcept
{
    if constexpr (isStereo<Frame>)
        return S_Sample (columns[0][(arma::uword) pos], columns[1][(arma::uword) pos]);
    else
        return columns[0][(arma::uword) pos];
}

template <typename Frame>
[[gnu::always_inline]] inline void scatter (std::vector<arma::vec>& columns, int pos, Frame v) noexcept
{
    for (int c = 0; c < (isStereo<Frame> ? 2 : 1); ++c)
        columns[(size_t) c][(arma::uword) pos] = laneOf (v, c);
}

/** A delay line for a run of frames (KX_SampleBuffer::FrameRun) taking whole frames. */
template <typename Frame> struct DelayRun : KX_SampleBuffer::FrameRun<isStereo<Frame> ? 2 : 1>
{
    using KX_SampleBuffer::FrameRun<isStereo<Frame> ? 2 : 1>::FrameRun;

    [[gnu::always_inline]] Frame through (Frame v) noexcept
    {
        const double in[2] = {laneOf (v, 0), laneOf (v, 1)};
        double out[2] = {0.0, 0.0};
        KX_SampleBuffer::FrameRun<isStereo<Frame> ? 2 : 1>::through (in, out);
        return pack<Frame> (out[0], out[1]);
    }
};

/** A crossover's input through a run of frames, its count of frames held in a local: through
    writes frame i and returns the input delayed to meet the low band, and hands the crossover
    to full once its block is complete, which a chunk allows at its first frame only. */
template <typename Frame, typename Crossover> struct FeedRun
{
    Crossover& crossover;
    DelayRun<Frame> delay;
    int fill, size;

    explicit FeedRun (Crossover& c) noexcept
        : crossover (c), delay (c.inputDelay), fill (c.fill), size ((int) c.input.front().n_elem)
    {
    }

    template <typename Full>
    [[gnu::always_inline]] Frame through ([[maybe_unused]] int i, Frame e, const Full& full) noexcept
    {
        const Frame delayed = delay.through (e);
        scatter (crossover.input, fill, e);
        if (++fill >= size)
        {
            assert (i == 0);
            crossover.fill = fill;
            full (crossover);
            fill = crossover.fill;
        }
        return delayed;
    }

    void store() noexcept
    {
        crossover.fill = fill;
        delay.store();
    }
};

/** Both lanes of a register, and a frame from them (one channel takes the first lane). */
[[gnu::always_inline]] inline __m128d toRegister (S_Sample v) noexcept
{
    return v.vec();
}

[[gnu::always_inline]] inline __m128d toRegister (double v) noexcept
{
    return _mm_set1_pd (v);
}

template <typename Frame> [[gnu::always_inline]] inline Frame fromRegister (__m128d v) noexcept
{
    if constexpr (isStereo<Frame>)
        return S_Sample (v);
    else
        return _mm_cvtsd_f64 (v);
}

/** A shelf stage per lane: KX_TiltFilter::Stage::process in each. */
template <typename Frame> struct TiltStageRun
{
    Frame a1, a2, a3, m0, m1, m2, ic1, ic2;

    TiltStageRun (const KX_TiltFilter::Stage& l, const KX_TiltFilter::Stage& r) noexcept
        : a1 (pack<Frame> (l.a1, r.a1)), a2 (pack<Frame> (l.a2, r.a2)), a3 (pack<Frame> (l.a3, r.a3)),
          m0 (pack<Frame> (l.m0, r.m0)), m1 (pack<Frame> (l.m1, r.m1)), m2 (pack<Frame> (l.m2, r.m2)),
          ic1 (pack<Frame> (l.ic1, r.ic1)), ic2 (pack<Frame> (l.ic2, r.ic2))
    {
    }

    [[gnu::always_inline]] Frame process (Frame x) noexcept
    {
        Frame y;
        KX_TiltFilter::Stage::step (x, a1, a2, a3, m0, m1, m2, ic1, ic2, y);
        return y;
    }

    /** Back into the stages it was made from (for one channel, both are the same). */
    void storeState (KX_TiltFilter::Stage& l, KX_TiltFilter::Stage& r) const noexcept
    {
        r.ic1 = laneOf (ic1, 1), r.ic2 = laneOf (ic2, 1);
        l.ic1 = laneOf (ic1, 0), l.ic2 = laneOf (ic2, 0);
    }
};

/** Three stages of a tilt filter per lane, held locally for a run of frames. */
template <typename Frame> struct TiltRun
{
    TiltStageRun<Frame> stages[3];

    TiltRun (const KX_TiltFilter& l, const KX_TiltFilter& r) noexcept
        : stages{{l.stages[0], r.stages[0]}, {l.stages[1], r.stages[1]}, {l.stages[2], r.stages[2]}}
    {
    }

    [[gnu::always_inline]] Frame process (Frame x) noexcept
    {
        return stages[2].process (stages[1].process (stages[0].process (x)));
    }

    void storeState (KX_TiltFilter& l, KX_TiltFilter& r) const noexcept
    {
        for (size_t j = 0; j < 3; ++j)
            stages[j].storeState (l.stages[j], r.stages[j]);
    }
};

/** The current section of a biquad per lane: KX_RBJ_Filter::process in each while none
    cross-fades. */
template <typename Frame> struct BiquadRun
{
    Frame a1, a2, b0, b1, b2, w0, w1;

    BiquadRun (const KX_RBJ_Filter& lf, const KX_RBJ_Filter& rf) noexcept
    {
        const auto l = lf.getSection(), r = rf.getSection();
        a1 = pack<Frame> (l.a1, r.a1), a2 = pack<Frame> (l.a2, r.a2);
        b0 = pack<Frame> (l.b0, r.b0), b1 = pack<Frame> (l.b1, r.b1), b2 = pack<Frame> (l.b2, r.b2);
        w0 = pack<Frame> (l.w0, r.w0), w1 = pack<Frame> (l.w1, r.w1);
    }

    [[gnu::always_inline]] Frame process (Frame x) noexcept
    {
        const Frame w = x - a1 * w0 - a2 * w1;
        const Frame y = b0 * w + b1 * w0 + b2 * w1;
        w1 = w0;
        w0 = w;
        return y;
    }

    void storeState (KX_RBJ_Filter& l, KX_RBJ_Filter& r) const noexcept
    {
        r.setSectionState (laneOf (w0, 1), laneOf (w1, 1));
        l.setSectionState (laneOf (w0, 0), laneOf (w1, 0));
    }
};

/** KX_Limiter's one-pole step in both lanes: attack where the state lies above the input. */
[[gnu::always_inline]] inline S_Sample follow (S_Sample state, S_Sample input, S_Sample attack,
                                               S_Sample release) noexcept
{
    const __m128d above = _mm_cmpgt_pd (state, input);
    const S_Sample k = _mm_or_pd (_mm_and_pd (above, attack), _mm_andnot_pd (above, release));
    return k * state + (S_Sample (1.0) - k) * input;
}

/** Per lane, yes where mask is all ones and no where it is all zeros: a choice without a branch. */
inline __m128d blend (__m128d mask, __m128d yes, __m128d no) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, yes), _mm_andnot_pd (mask, no));
}

/** Two PeakHolder::process steps side by side, one per lane, without branches: a noisy
    detector makes the scalar form's branches hard to predict. Counters are whole numbers
    held in doubles. */
struct StereoPeakHold
{
    __m128d peak, counter, holdLength, release;

    /** The step of PeakHolder::process: a rise is taken and held, then the peak decays. */
    __m128d process (__m128d v) noexcept
    {
        const __m128d rises = _mm_cmpge_pd (v, peak);
        const __m128d holding = _mm_cmpgt_pd (counter, _mm_setzero_pd());
        // std::max (v, peak · release) keeps v when either is NaN, as max_pd keeps its second.
        const __m128d decayed = _mm_max_pd (_mm_mul_pd (peak, release), v);
        const __m128d kept = blend (holding, peak, decayed);
        const __m128d counted = blend (holding, _mm_sub_pd (counter, _mm_set1_pd (1.0)), counter);
        peak = blend (rises, v, kept);
        counter = blend (rises, holdLength, counted);
        return peak;
    }
};

/** One channel's three tilt stages in the lanes of two registers: stages 0 and 1, then stage 2
    beside an idle lane. */
class NarrowTiltLanes
{
public:
    explicit NarrowTiltLanes (const KX_TiltFilter& f) noexcept
    {
        const auto& s = f.stages;
        const auto pairs = [&s] (double KX_TiltFilter::Stage::*m, __m128d (&r)[2])
        {
            r[0] = _mm_setr_pd (s[0].*m, s[1].*m);
            r[1] = _mm_setr_pd (s[2].*m, 0.0);
        };
        pairs (&KX_TiltFilter::Stage::a1, a1), pairs (&KX_TiltFilter::Stage::a2, a2);
        pairs (&KX_TiltFilter::Stage::a3, a3), pairs (&KX_TiltFilter::Stage::m0, m0);
        pairs (&KX_TiltFilter::Stage::m1, m1), pairs (&KX_TiltFilter::Stage::m2, m2);
        pairs (&KX_TiltFilter::Stage::ic1, ic1), pairs (&KX_TiltFilter::Stage::ic2, ic2);
    }

    /** One step: x into stage 0, each later stage's input from the lanes of the step before
        last, stage 2's output out. A masked step updates only the stages whose flag is set. */
    template <bool Masked>
    [[gnu::always_inline]] double step (double x, bool stage0 = true, bool stage1 = true, bool stage2 = true) noexcept
    {
        const __m128d in[2] = {_mm_unpacklo_pd (_mm_set_sd (x), earlier), _mm_unpackhi_pd (earlier, _mm_setzero_pd())};
        const auto all = [] (bool b) { return b ? -1LL : 0LL; };
        const __m128d keeps[2] = {_mm_castsi128_pd (_mm_set_epi64x (all (stage1), all (stage0))),
                                  _mm_castsi128_pd (_mm_set_epi64x (0, all (stage2)))};
        __m128d y[2];
        for (int r = 0; r < 2; ++r)
        {
            __m128d next1 = ic1[r], next2 = ic2[r];
            KX_TiltFilter::Stage::step (in[r], a1[r], a2[r], a3[r], m0[r], m1[r], m2[r], next1, next2, y[r]);
            ic1[r] = Masked ? blend (keeps[r], next1, ic1[r]) : next1;
            ic2[r] = Masked ? blend (keeps[r], next2, ic2[r]) : next2;
        }
        earlier = last;
        last = y[0];
        return _mm_cvtsd_f64 (y[1]);
    }

    void storeState (KX_TiltFilter& f) const noexcept
    {
        alignas (16) double v1[4], v2[4];
        _mm_store_pd (v1, ic1[0]), _mm_store_pd (v1 + 2, ic1[1]);
        _mm_store_pd (v2, ic2[0]), _mm_store_pd (v2 + 2, ic2[1]);
        for (size_t k = 0; k < 3; ++k)
            f.stages[k].ic1 = v1[k], f.stages[k].ic2 = v2[k];
    }

private:
    __m128d a1[2], a2[2], a3[2], m0[2], m1[2], m2[2], ic1[2], ic2[2];
    // Stages 0 and 1's outputs of the last step and of the one before.
    __m128d last = _mm_setzero_pd(), earlier = _mm_setzero_pd();
};

/** One channel's three tilt stages in the lanes of one four-lane vector (the fourth idle): in a
    function built for AVX one register and one operation per step, where the baseline
    registers take two. */
class WideTiltLanes
{
    using Wide = double __attribute__ ((vector_size (32)));
    using Mask = long long __attribute__ ((vector_size (32)));

public:
    explicit WideTiltLanes (const KX_TiltFilter& f) noexcept
    {
        const auto& s = f.stages;
        const auto lanes = [&s] (Wide& r, double KX_TiltFilter::Stage::*m) {
            r = Wide{s[0].*m, s[1].*m, s[2].*m, 0.0};
        };
        lanes (a1, &KX_TiltFilter::Stage::a1), lanes (a2, &KX_TiltFilter::Stage::a2);
        lanes (a3, &KX_TiltFilter::Stage::a3), lanes (m0, &KX_TiltFilter::Stage::m0);
        lanes (m1, &KX_TiltFilter::Stage::m1), lanes (m2, &KX_TiltFilter::Stage::m2);
        lanes (ic1, &KX_TiltFilter::Stage::ic1), lanes (ic2, &KX_TiltFilter::Stage::ic2);
    }

    /** As NarrowTiltLanes::step. */
    template <bool Masked>
    [[gnu::always_inline]] double step (double x, bool stage0 = true, bool stage1 = true, bool stage2 = true) noexcept
    {
        const auto all = [] (bool b) { return b ? -1LL : 0LL; };
        const Mask keep{all (stage0), all (stage1), all (stage2), 0};
        const Wide in = __builtin_shufflevector (earlier, Wide{x, 0.0, 0.0, 0.0}, 4, 0, 1, 2);
        Wide next1 = ic1, next2 = ic2, y;
        KX_TiltFilter::Stage::step (in, a1, a2, a3, m0, m1, m2, next1, next2, y);
        ic1 = Masked ? (keep != 0 ? next1 : ic1) : next1;
        ic2 = Masked ? (keep != 0 ? next2 : ic2) : next2;
        earlier = last;
        last = y;
        return y[2];
    }

    void storeState (KX_TiltFilter& f) const noexcept
    {
        for (size_t k = 0; k < 3; ++k)
            f.stages[k].ic1 = ic1[k], f.stages[k].ic2 = ic2[k];
    }

private:
    Wide a1, a2, a3, m0, m1, m2, ic1, ic2;
    Wide last{}, earlier{};
};

/** One channel's three tilt stages, software-pipelined in the lanes of registers (Lanes): in a
    step, stage k works on frame j - 2k, so the three are independent. Each lane does its
    stage's operations in their order, so the output is the cascade's, bit for bit; a lone
    channel's stages no longer wait for each other frame by frame. A stage takes the frame its
    predecessor gave out two steps before, not one: the lanes of a register finish together,
    so a step waiting on the last one's register would chain every step's whole latency. */
template <typename Lanes> class TiltPipeline
{
public:
    explicit TiltPipeline (KX_TiltFilter& f) noexcept : filter (f), lanes (f) {}

    /** Runs n frames: input (j) gives frame j, output (i, y) takes the filtered frame i, four
        steps later. Each input is asked for once, in order, so a caller's per-frame work can
        run inside it, beside the filter. */
    template <typename Input, typename Output>
    [[gnu::always_inline]] void run (int n, Input input, Output output) noexcept
    {
        // While the pipeline fills and drains, stages without a frame keep their state.
        for (int j = 0; j < n; ++j)
        {
            const double x = input (j);
            if (j >= length) [[likely]]
                output (j - length, lanes.template step<false> (x));
            else
                edge (x, output, j, n);
        }
        for (int j = n; j < n + length; ++j)
            edge (0.0, output, j, n);
        lanes.storeState (filter);
    }

private:
    /** A step while the pipeline fills or drains: x is frame j, or nothing past the last. */
    template <typename Output> [[gnu::always_inline]] void edge (double x, Output& output, int j, int n) noexcept
    {
        const auto valid = [j, n] (int k) { return j - lag * k >= 0 && j - lag * k < n; };
        const double y = lanes.template step<true> (x, valid (0), valid (1), valid (2));
        if (j >= length)
            output (j - length, y);
    }

    // Steps from one stage to the next, and the pipeline's length: from input to output.
    static constexpr int lag = 2, length = 2 * lag;

    KX_TiltFilter& filter;
    Lanes lanes;
};

/** One channel's emphasis pass through a Pipeline: the pre-emphasis, then for each frame as
    it comes out the detector's high-pass, the level follower (into levels) and the crossover's
    input (the input delayed to meet its low band into delayed; full (crossover) runs a
    complete block), their recursions beside the filters'. Focus listen on the low band sends
    the input on unemphasised. The state lives in this call, in registers. */
template <typename Pipeline, typename Crossover, typename Full>
[[gnu::always_inline]] inline void emphasisePass (KX_TiltFilter& pre, KX_RBJ_Filter& detectHP, KX_RMS& detector,
                                                  Crossover& crossover, const Full& full, const double* input, int n,
                                                  bool lowSolo, float* levels, double* delayed) noexcept
{
    BiquadRun<double> highPass (detectHP, detectHP);
    KX_RMS::Run follower (detector);
    FeedRun<double, Crossover> feed (crossover);
    Pipeline (pre).run (
        n, [input] (int j) { return input[j]; },
        [&](int i, double v) __attribute__ ((always_inline)) {
            const double e = lowSolo ? input[i] : v;
            levels[i] = follower.calc ((float) highPass.process (e));
            delayed[i] = feed.through (i, e, full);
        });
    highPass.storeState (detectHP, detectHP);
    follower.store();
    feed.store();
}

/** The emphasis pass in AVX registers; call only where cpuHasAvx(). */
template <typename... Args> ORVEL_AVX void emphasiseWide (Args&&... args) noexcept
{
    emphasisePass<TiltPipeline<WideTiltLanes>> (std::forward<Args> (args)...);
}

template <typename... Args> void emphasiseNarrow (Args&&... args) noexcept
{
    emphasisePass<TiltPipeline<NarrowTiltLanes>> (std::forward<Args> (args)...);
}

/** The gain-reduction meters and their hold over a run of frames, in registers (one channel
    uses the first lane), both steps chosen without branches: a noisy detector makes the
    attack-or-release choice hard to predict. */
struct MeterRun
{
    __m128d level, hold, attack, release, attackRest, releaseRest;
    int counter, decimation;
    bool limiting, held;

    /** One frame, whose gain reductions in dB are gains[i] while limiting; push (hold,
        counter) takes each full hold. */
    template <typename Frame, typename Push>
    [[gnu::always_inline]] void step (const Frame* gains, int i, const Push& push) noexcept
    {
        if (limiting)
        {
            // k · meter + (1 − k) · dB, with k the attack where the meter lies above.
            const __m128d db = toRegister (gains[i]);
            const __m128d attacked = _mm_add_pd (_mm_mul_pd (attack, level), _mm_mul_pd (attackRest, db));
            const __m128d released = _mm_add_pd (_mm_mul_pd (release, level), _mm_mul_pd (releaseRest, db));
            level = blend (_mm_cmpgt_pd (level, db), attacked, released);
        }
        else
        {
            level = _mm_mul_pd (level, release);
        }

        if (held)
        {
            ++counter;
            // std::min (hold, level): the hold where either is NaN, as min_pd keeps its second.
            hold = _mm_min_pd (level, hold);
            if (counter >= decimation)
            {
                push (hold, counter);
                hold = _mm_setzero_pd();
                counter = 0;
            }
        }
    }
};

/** One channel's last pass: the meters step frame by frame while the recover filter's output
    (recovered, from readPos while ready) joins the low band and de-emphasis runs through a
    Pipeline, the two recursions side by side. The joined frames wait in low for the
    pipeline's output, which the fades mix into frames. The state lives in this call. */
template <typename Pipeline, typename Push>
[[gnu::always_inline]] inline void deEmphasisePass (KX_TiltFilter& de, MeterRun& meterState, const Push& push,
                                                    const double* gains, double* low, const double* fades,
                                                    const double* recovered, int& readState, bool& readyState,
                                                    int recoverBlock, double* frames, int n) noexcept
{
    MeterRun meters = meterState;
    int readPos = readState;
    bool ready = readyState;
    Pipeline (de).run (
        n,
        [&](int j) __attribute__ ((always_inline)) {
            meters.step (gains, j, push);
            double& out = low[j];
            if (ready)
            {
                out += recovered[readPos];
                ++readPos;
                ready = readPos < recoverBlock;
            }
            return out;
        },
        [&](int i, double z) __attribute__ ((always_inline)) {
            const double f = fades[i];
            frames[i] = (1.0 - f) * z + f * low[i];
        });
    meterState = meters;
    readState = readPos;
    readyState = ready;
}

/** The last pass in AVX registers; call only where cpuHasAvx(). */
template <typename... Args> ORVEL_AVX void deEmphasiseWide (Args&&... args) noexcept
{
    deEmphasisePass<TiltPipeline<WideTiltLanes>> (std::forward<Args> (args)...);
}

template <typename... Args> void deEmphasiseNarrow (Args&&... args) noexcept
{
    deEmphasisePass<TiltPipeline<NarrowTiltLanes>> (std::forward<Args> (args)...);
}

/** The limiters of a chunk, held locally: KX_Limiter::process per channel. Two channels run
    side by side; one channel runs its fast and slow cascades side by side instead, which
    are independent of each other until they are blended. */
template <typename Frame> struct LimiterRun;

template <> struct LimiterRun<S_Sample>
{
    // In registers rather than S_Sample members, which a compiler keeps in memory.
    __m128d s1a, s1b, s2a, s2b, att1, rel1, att2, rel2;

    explicit LimiterRun (std::vector<KX_Limiter>& l) noexcept
        : s1a (_mm_setr_pd (l[0].s1a, l[1].s1a)), s1b (_mm_setr_pd (l[0].s1b, l[1].s1b)),
          s2a (_mm_setr_pd (l[0].s2a, l[1].s2a)), s2b (_mm_setr_pd (l[0].s2b, l[1].s2b)),
          att1 (_mm_setr_pd (l[0].att1, l[1].att1)), rel1 (_mm_setr_pd (l[0].rel1, l[1].rel1)),
          att2 (_mm_setr_pd (l[0].att2, l[1].att2)), rel2 (_mm_setr_pd (l[0].rel2, l[1].rel2))
    {
    }

    [[gnu::always_inline]] S_Sample process (S_Sample target, double weight) noexcept
    {
        s1a = follow (s1a, target, att1, rel1);
        s1b = follow (s1b, s1a, att1, rel1);
        s2a = follow (s2a, target, att2, rel2);
        s2b = follow (s2b, s2a, att2, rel2);
        return (1.0 - weight) * S_Sample (s2b) + weight * S_Sample (s1b);
    }

    void storeState (std::vector<KX_Limiter>& l) const noexcept
    {
        const S_Sample a (s1a), b (s1b), c (s2a), d (s2b);
        l[0].s1a = a.left, l[0].s1b = b.left, l[0].s2a = c.left, l[0].s2b = d.left;
        l[1].s1a = a.right, l[1].s1b = b.right, l[1].s2a = c.right, l[1].s2b = d.right;
    }
};

template <> struct LimiterRun<double>
{
    // The fast cascade in lane 0, the slow one in lane 1.
    __m128d first, second, attack, release;

    explicit LimiterRun (std::vector<KX_Limiter>& l) noexcept
        : first (_mm_setr_pd (l[0].s1a, l[0].s2a)), second (_mm_setr_pd (l[0].s1b, l[0].s2b)),
          attack (_mm_setr_pd (l[0].att1, l[0].att2)), release (_mm_setr_pd (l[0].rel1, l[0].rel2))
    {
    }

    [[gnu::always_inline]] double process (double target, double weight) noexcept
    {
        first = follow (first, S_Sample (target), attack, release);
        second = follow (second, first, attack, release);
        const S_Sample both (second);
        return (1.0 - weight) * both.right + weight * both.left;
    }

    void storeState (std::vector<KX_Limiter>& l) const noexcept
    {
        const S_Sample a (first), b (second);
        l[0].s1a = a.left, l[0].s2a = a.right, l[0].s1b = b.left, l[0].s2b = b.right;
    }
};
} // namespace orvel_limiter::block_runs

using namespace orvel_limiter::block_runs;

template <typename Frame> void KX_Orvel_Algorithm::processBlock (Frame* frames, const Frame* keys, int n) noexcept
{
    constexpr int N = isStereo<Frame> ? 2 : 1;
    const bool keyed = keys != nullptr;
    sidechainActive = keyed;
    int i = 0;
    while (i < n)
    {
        if (canRunChunk<N> (keyed))
        {
            const int count = chunkLength (n - i, keyed);
            runChunk (frames + i, count, keyed ? keys + i : nullptr);
            i += count;
            continue;
        }
        if (keyed)
            for (int c = 0; c < N; ++c)
                sidechain[c] = laneOf (keys[i], c);
        double frame[2], result[2];
        for (int c = 0; c < N; ++c)
            frame[c] = laneOf (frames[i], c);
        processCommon<N> (frame, result);
        frames[i] = pack<Frame> (result[0], result[N - 1]);
        ++i;
    }
}

int KX_Orvel_Algorithm::framesBeforeSplit (bool keyed) const noexcept
{
    const int size = (int) mainCrossover.input.front().n_elem;
    const int main = std::max (0, size - 1 - mainCrossover.fill);
    return keyed ? std::min (main, std::max (0, size - 1 - scCrossover.fill)) : main;
}

template <int N> bool KX_Orvel_Algorithm::canRunChunk (bool keyed) const noexcept
{
    const auto n = (size_t) N;
    if (parameters.totalChanges > 0 || flushPending || numChannels != N || mainCrossover.filters.size() != n ||
        recoverFilters.size() != n || limiters.size() != n || peakHolders.size() != n)
        return false;
    if (keyed && (scCrossover.filters.size() != n || scPeakHolders.size() != n || scDetectHP.size() != n ||
                  std::any_of (scDetectHP.begin(), scDetectHP.end(), [] (auto& f) { return f.isCrossFading(); })))
        return false;
    // The frame's tilt step must change nothing: no new coefficients, nothing for the tilt's
    // delay line to do.
    const double nextTilt = smoothedTilt + (tiltTarget - smoothedTilt) * tiltCoeff;
    if (nextTilt != smoothedTilt || std::abs (smoothedTilt - lastPreTilt) > 0.001 || smoothedTilt != lastTiltWritten ||
        tiltSteadyFrames < tiltLatency)
        return false;
    return std::none_of (detectHP.begin(), detectHP.end(), [] (auto& f) { return f.isCrossFading(); });
}

int KX_Orvel_Algorithm::chunkLength (int remaining, bool keyed) const noexcept
{
    // A block may complete at a chunk's first frame only, so that every later stage of the
    // chunk reads one block's output.
    const auto framesUntil = [] (int fill, int block) { return fill == block - 1 ? block : block - 1 - fill; };
    const int crossoverSize = (int) mainCrossover.input.front().n_elem;
    const int length = std::min (
        {remaining, framesUntil (mainCrossover.fill, crossoverSize), framesUntil (recoverFill, recoverBlock)});
    return keyed ? std::min (length, framesUntil (scCrossover.fill, crossoverSize)) : length;
}

template <typename Frame> void KX_Orvel_Algorithm::runChunk (Frame* frames, int n, const Frame* keys) noexcept
{
    assert (n >= 1 && n <= (int) chunkLevel.size());
    constexpr bool stereo = isStereo<Frame>;
    constexpr int N = stereo ? 2 : 1;
    auto& work = chunkWork<Frame>();
    const bool midSide = stereo && channelMode == 1;
    const bool lowSolo = focusListen == 1;

    // Pre-emphasis, mid/side and the detector's high-pass, then the level follower. `sink`
    // takes each frame's emphasised signal and high-passed one.
    const auto emphasise = [n, midSide, lowSolo] (auto input, auto& pre, auto& highPass, auto sink)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto x = input (i);
            const auto v = pre.process (x);
            auto e = lowSolo ? x : v;
            if constexpr (stereo)
                if (midSide)
                    e = S_Sample ((e.left + e.right) * 0.5, (e.left - e.right) * 0.5);
            sink (i, e, highPass.process (e));
        }
    };
    const auto level = [] (Frame h)
    {
        if constexpr (stereo)
            return (float) ((h.left + h.right) * 0.5);
        else
            return (float) h;
    };

    // Into the crossover, with the input delayed to meet its low band.
    const auto runBlock = [this] (Crossover& c) { runCrossoverBlock<N> (c); };
    const auto feed =
        [n, &runBlock] (Crossover& c, const std::vector<Frame>& emphasised, std::vector<Frame>& delayedOut)
    {
        FeedRun<Frame, Crossover> input (c);
        for (int i = 0; i < n; ++i)
            delayedOut[(size_t) i] = input.through (i, emphasised[(size_t) i], runBlock);
        input.store();
    };
    Crossover& mainBands = mainCrossover;
    Crossover& keyBands = scCrossover;

    if constexpr (stereo)
    {
        const auto run = [&] (const Frame* input, auto& preState, auto& highPasses, KX_RMS& follower, Crossover& c,
                              auto& emphasised, auto& delayed, auto& levels)
        {
            TiltRun<Frame> pre (preState[0], preState[N - 1]);
            BiquadRun<Frame> highPass (highPasses[0], highPasses[N - 1]);
            emphasise ([input] (int i) { return input[i]; }, pre, highPass,
                       [&] (int i, Frame e, Frame h)
                       {
                           emphasised[(size_t) i] = e;
                           levels[(size_t) i] = level (h);
                       });
            pre.storeState (preState[0], preState[N - 1]);
            highPass.storeState (highPasses[0], highPasses[N - 1]);
            follower.calcBlock (levels.data(), levels.data(), n);
            feed (c, emphasised, delayed);
        };
        run (frames, preEmphasis, detectHP, detector, mainBands, work.emphasised, work.delayed, chunkLevel);
        // The sidechain's own pre-emphasis, mid/side and high-pass; its level is the one the
        // threshold follows (the main detector keeps running, unheard).
        if (keys != nullptr)
            run (keys, scPreEmphasis, scDetectHP, scDetector, keyBands, work.keyEmphasised, work.keyDelayed,
                 chunkKeyLevel);
    }
    else if (keys == nullptr)
    {
        const double* input = frames;
        float* levels = chunkLevel.data();
        double* delayed = work.delayed.data();
        if (wideRuns)
            emphasiseWide (preEmphasis[0], detectHP[0], detector, mainBands, runBlock, input, n, lowSolo, levels,
                           delayed);
        else
            emphasiseNarrow (preEmphasis[0], detectHP[0], detector, mainBands, runBlock, input, n, lowSolo, levels,
                             delayed);
    }
    else
    {
        // One channel and its key: the two chains side by side in the two lanes.
        TiltRun<S_Sample> pre (preEmphasis[0], scPreEmphasis[0]);
        BiquadRun<S_Sample> highPass (detectHP[0], scDetectHP[0]);
        emphasise ([frames, keys] (int i) { return S_Sample (frames[i], keys[i]); }, pre, highPass,
                   [&] (int i, S_Sample e, S_Sample h)
                   {
                       work.emphasised[(size_t) i] = e.left;
                       work.keyEmphasised[(size_t) i] = e.right;
                       chunkLevel[(size_t) i] = (float) h.left;
                       chunkKeyLevel[(size_t) i] = (float) h.right;
                   });
        pre.storeState (preEmphasis[0], scPreEmphasis[0]);
        highPass.storeState (detectHP[0], scDetectHP[0]);
        detector.calcBlock (chunkLevel.data(), chunkLevel.data(), n);
        scDetector.calcBlock (chunkKeyLevel.data(), chunkKeyLevel.data(), n);
        feed (mainBands, work.emphasised, work.delayed);
        feed (keyBands, work.keyEmphasised, work.keyDelayed);
    }
    const float* levels = keys != nullptr ? chunkKeyLevel.data() : chunkLevel.data();

    const bool limiting = followThreshold();

    const double delta = readParameter (KXP.delta);
    const double soloTarget = focusListen != 0 && delta < 0.5 ? 1.0 : 0.0;
    lookUpMakeupGoal();
    double strength = recoverFraction;
    const bool deltaWithoutRecover = delta > 0.5 && readParameter (KXP.delta_include_recover) < 0.5;
    if (deltaWithoutRecover || ! limiting)
        strength = 0.0;
    const bool restores = strength > 0.001;

    // Split, look-ahead, gain, the low band's delay and the recover filter's input.
    {
        auto& heldPeaks = keys != nullptr ? scPeakHolders : peakHolders;
        const auto& p0 = heldPeaks[0];
        const auto& p1 = heldPeaks[N - 1];
        // One channel's holder runs in both lanes alike.
        StereoPeakHold holders{
            S_Sample (p0.peak, p1.peak),
            S_Sample ((double) p0.counter, (double) p1.counter),
            S_Sample ((double) p0.holdLength, (double) p1.holdLength),
            S_Sample (p0.release, p1.release),
        };
        LimiterRun<Frame> limiter (limiters);
        double fade = soloFade, gain = makeup;
        // A step that leaves its value's bits unchanged leaves them unchanged for the rest of
        // the chunk, so one channel skips the fade and make-up steps while both sit still.
        const auto stillAt = [] (double v, double target, double coeff)
        { return std::bit_cast<std::uint64_t> (v + (target - v) * coeff) == std::bit_cast<std::uint64_t> (v); };
        const bool settled =
            ! stereo && stillAt (fade, soloTarget, soloCoeff) && stillAt (gain, makeupGoal, makeupCoeff);
        const int lowSize = (int) mainBands.low.front().n_elem;
        DelayRun<Frame> lookahead (highLookahead), lowLine (lowDelay);

        // The read positions and the recover filter's fill, in locals over the chunk.
        int lowRead = mainBands.readPos, keyRead = keyBands.readPos, fill = recoverFill;
        bool lowReady = mainBands.hasOutput, keyReady = keyBands.hasOutput;
        const auto frame = [&](int i) __attribute__ ((always_inline))
        {
            Frame low{}, high{};
            if (lowReady)
            {
                low = gather<Frame> (mainBands.low, lowRead);
                high = work.delayed[(size_t) i] - low;
                ++lowRead;
                lowReady = lowRead < lowSize;
            }

            // With a sidechain, its high band is what the peaks are taken from.
            Frame detected = high;
            if (keys != nullptr)
            {
                detected = Frame{};
                if (keyReady)
                {
                    detected = work.keyDelayed[(size_t) i] - gather<Frame> (keyBands.low, keyRead);
                    ++keyRead;
                    keyReady = keyRead < lowSize;
                }
            }

            const Frame hd = lookahead.through (high);

            Frame hl = hd;
            if (limiting)
            {
                const double threshold = std::max (gainFloor, (double) levels[i] * thresholdFactor);
                const __m128d peak = holders.process (abs (S_Sample (toRegister (detected))));
                // threshold / peak where the peak lies above the threshold, else 1.
                const __m128d limit = _mm_set1_pd (threshold);
                const Frame t = fromRegister<Frame> (
                    blend (_mm_cmpgt_pd (peak, limit), _mm_div_pd (limit, peak), _mm_set1_pd (1.0)));
                Frame g = limiter.process (t, cascadeWeight);
                if constexpr (stereo)
                {
                    double coupled[2] = {g.left, g.right};
                    coupleGains (coupled);
                    g = S_Sample (coupled[0], coupled[1]);
                }
                hl = g * hd;
                work.gain[(size_t) i] = g;
            }

            const Frame lowAligned = lowLine.through (low);

            if (! settled)
            {
                fade += (soloTarget - fade) * soloCoeff;
                gain += (makeupGoal - gain) * makeupCoeff;
            }
            const double f = fade;
            const double lowGain = focusListen == 1 ? 1.0 - f + f * gain : (focusListen == 2 ? 1.0 - f : 1.0);
            const double highGain = f > 0.001 ? (focusListen == 1 ? 1.0 - f : 1.0 - f + f * gain) : 1.0;

            const Frame after = highGain * hl;
            const Frame before = restores ? highGain * hd : after;
            scatter (recoverBefore, fill, before);
            scatter (recoverAfter, fill, after);
            if (++fill >= recoverBlock)
            {
                assert (i == 0);
                recoverFill = fill;
                runRecoverBlock<N> (strength);
                fill = recoverFill;
            }

            work.low[(size_t) i] = lowGain * lowAligned;
            chunkFade[(size_t) i] = f;
        };

        for (int i = 0; i < n; ++i)
            frame (i);
        mainBands.readPos = lowRead, mainBands.hasOutput = lowReady;
        keyBands.readPos = keyRead, keyBands.hasOutput = keyReady;
        recoverFill = fill;

        // The meters after the audio, so that their logarithms run back to back.
        if (limiting)
            toMeterDb (work.gain.data(), n);
        MeterRun meters{_mm_setr_pd (meter[0], meter[N - 1]),
                        _mm_setr_pd (meterHold[0], meterHold[N - 1]),
                        _mm_set1_pd (meterAttack),
                        _mm_set1_pd (meterRelease),
                        _mm_set1_pd (1.0 - meterAttack),
                        _mm_set1_pd (1.0 - meterRelease),
                        meterCounter,
                        meterDecimation,
                        limiting,
                        guiBridge != nullptr};
        const auto keep = [this] (__m128d held, int count)
        {
            const S_Sample h (held);
            for (int c = 0; c < N; ++c)
                meterHold[c] = h[c];
            meterCounter = count;
        };
        const auto push = [this, &keep] (__m128d held, int count)
        {
            keep (held, count);
            pushMeterHold<N>();
        };

        if constexpr (stereo)
        {
            for (int i = 0; i < n; ++i)
                meters.step (work.gain.data(), i, push);
        }
        else
        {
            // One channel's de-emphasis runs in the meters' pass.
            const double* gains = work.gain.data();
            double* low = work.low.data();
            const double* recovered = recoverOut[0].memptr();
            if (wideRuns)
                deEmphasiseWide (deEmphasis[0], meters, push, gains, low, chunkFade.data(), recovered, recoverReadPos,
                                 recoverHasOutput, recoverBlock, frames, n);
            else
                deEmphasiseNarrow (deEmphasis[0], meters, push, gains, low, chunkFade.data(), recovered, recoverReadPos,
                                   recoverHasOutput, recoverBlock, frames, n);
        }
        keep (meters.hold, meters.counter);
        const S_Sample meterLevels (meters.level);

        const S_Sample peaks (holders.peak), counters (holders.counter);
        for (int c = N - 1; c >= 0; --c)
        {
            heldPeaks[(size_t) c].peak = peaks[c];
            heldPeaks[(size_t) c].counter = (int) counters[c];
        }
        limiter.storeState (limiters);
        lookahead.store();
        lowLine.store();
        for (int c = 0; c < N; ++c)
            meter[c] = meterLevels[c];
        soloFade = fade;
        makeup = gain;
    }

    // The recover filter's output joins the low band; back from mid/side; de-emphasis.
    if constexpr (stereo)
    {
        TiltRun<Frame> de (deEmphasis[0], deEmphasis[N - 1]);
        int readPos = recoverReadPos;
        bool ready = recoverHasOutput;
        for (int i = 0; i < n; ++i)
        {
            Frame out = work.low[(size_t) i];
            if (ready)
            {
                out += gather<Frame> (recoverOut, readPos);
                ++readPos;
                ready = readPos < recoverBlock;
            }
            if (midSide)
                out = S_Sample (out.left + out.right, out.left - out.right);
            const Frame z = de.process (out);
            const double f = chunkFade[(size_t) i];
            frames[i] = (1.0 - f) * z + f * out;
        }
        de.storeState (deEmphasis[0], deEmphasis[N - 1]);
        recoverReadPos = readPos;
        recoverHasOutput = ready;
    }
}

template void KX_Orvel_Algorithm::processBlock (S_Sample*, const S_Sample*, int) noexcept;
template void KX_Orvel_Algorithm::processBlock (double*, const double*, int) noexcept;
