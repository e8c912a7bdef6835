// One block of the overlap-add equaliser (analysis, then filtering with an unchanged curve),
// at the block sizes of 44.1 kHz (2048) and 176.4 kHz (8192). The real-time factor counter
// is seconds of audio per second of processing for one channel.

#include "dsp/KX_OLA_Filter.h"

#include <benchmark/benchmark.h>

static void BM_KX_OLA_Filter_Block (benchmark::State& state)
{
    const int B = int (state.range (0));
    const int rate = B == 2048 ? 44100 : 176400;
    KX_OLA_Filter filter;
    filter.init (rate, B, "linear", 0.5);
    const auto bins = static_cast<arma::uword> (B / 2 + 1);
    arma::cx_vec curve (bins);
    for (arma::uword k = 0; k < bins; ++k)
        curve[k] = {1.0 / (1.0 + double (k) / 50.0), 0.0};
    arma::vec block (static_cast<arma::uword> (B), arma::fill::randu), out (static_cast<arma::uword> (B)), mags (bins);
    filter.process_block_get_mags (block, &mags);
    filter.eq_block (curve, out);

    for (auto _ : state)
    {
        filter.process_block_get_mags (block, &mags);
        filter.eq_block (curve, out);
        benchmark::DoNotOptimize (out.memptr());
    }
    state.counters["rtf"] = benchmark::Counter (double (B) / rate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_KX_OLA_Filter_Block)->Arg (2048)->Arg (8192);

// A block in which the curve changes: kernel design, priming and the cross-fade.
static void BM_KX_OLA_Filter_BlockWithCurveChange (benchmark::State& state)
{
    const int B = int (state.range (0));
    const int rate = B == 2048 ? 44100 : 176400;
    KX_OLA_Filter filter;
    filter.init (rate, B, "minimum", 0.5);
    const auto bins = static_cast<arma::uword> (B / 2 + 1);
    arma::cx_vec curves[2] = {arma::cx_vec (bins), arma::cx_vec (bins)};
    for (arma::uword k = 0; k < bins; ++k)
    {
        curves[0][k] = {1.0 / (1.0 + double (k) / 50.0), 0.0};
        curves[1][k] = {1.0 / (1.0 + double (k) / 80.0), 0.0};
    }
    arma::vec block (static_cast<arma::uword> (B), arma::fill::randu), out (static_cast<arma::uword> (B)), mags (bins);
    filter.process_block_get_mags (block, &mags);
    filter.eq_block (curves[0], out);

    int which = 1;
    for (auto _ : state)
    {
        filter.process_block_get_mags (block, &mags);
        filter.eq_block (curves[which], out);
        which = 1 - which;
        benchmark::DoNotOptimize (out.memptr());
    }
    state.counters["rtf"] = benchmark::Counter (double (B) / rate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (BM_KX_OLA_Filter_BlockWithCurveChange)->Arg (2048)->Arg (8192);
