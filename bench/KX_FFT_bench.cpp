// Forward plus inverse transform of the float back end, the one the equaliser runs on.

#include "dsp/KX_FFT.h"

#include <benchmark/benchmark.h>

static void BM_KX_FFT_FloatForwardBackward (benchmark::State& state)
{
    const int n = int (state.range (0));
    KX_FFT fft;
    fft.init (n, false, FFT_PRECISION_FLOAT);
    arma::vec signal (static_cast<arma::uword> (n), arma::fill::randu), back (static_cast<arma::uword> (n));
    arma::cx_vec spectrum (static_cast<arma::uword> (n / 2 + 1));
    for (auto _ : state)
    {
        fft.rfft_realtime (signal, spectrum);
        fft.irfft_realtime (spectrum, back);
        benchmark::DoNotOptimize (back.memptr());
    }
}
BENCHMARK (BM_KX_FFT_FloatForwardBackward)->RangeMultiplier (2)->Range (256, 32768);

static void BM_KX_FFT_DoubleForwardBackward (benchmark::State& state)
{
    const int n = int (state.range (0));
    KX_FFT fft;
    fft.init (n, false, FFT_PRECISION_DOUBLE);
    arma::vec signal (static_cast<arma::uword> (n), arma::fill::randu), back (static_cast<arma::uword> (n));
    arma::cx_vec spectrum (static_cast<arma::uword> (n / 2 + 1));
    for (auto _ : state)
    {
        fft.rfft_realtime (signal, spectrum);
        fft.irfft_realtime (spectrum, back);
        benchmark::DoNotOptimize (back.memptr());
    }
}
BENCHMARK (BM_KX_FFT_DoubleForwardBackward)->RangeMultiplier (2)->Range (256, 32768);
