/*
 * Runs the single-precision real and complex FFT through FFTW. fftf_new_setup plans one forward
 * and one backward transform over the set-up's own time and spectrum arrays, under a process-wide
 * mutex. Each transform re-executes those plans with FFTW's new-array calls, either directly on
 * the caller's arrays or by copying through the set-up's buffers. Real spectra are converted
 * between FFTW's N/2 + 1 bins and the packed order r0, r(N/2), r1, i1, ….
 */
#include "dsp/fftf_kernel.h"

#include "dsp/pffft_d.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>
#include <new>

struct FFTF_Setup
{
    int N = 0;
    int transform = FFTF_REAL;
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
    float* time = nullptr;             // N real or N complex values: the planned time-domain array
    fftwf_complex* spectrum = nullptr; // N/2 + 1 (real) or N (complex) bins
};

namespace
{
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

void freeSetup (FFTF_Setup* s)
{
    {
        // FFTW makes only plan execution thread-safe, so destroying plans takes the planner lock
        // too; the buffers are released only after the plans that refer to them are gone.
        std::lock_guard<std::mutex> guard (plannerLock());
        if (s->forward != nullptr)
            fftwf_destroy_plan (s->forward);
        if (s->backward != nullptr)
            fftwf_destroy_plan (s->backward);
    }
    fftf_aligned_free (s->time);
    fftf_aligned_free (s->spectrum);
    delete s;
}

// FFTW may run a plan on other arrays only when their SIMD alignment matches the planned ones.
bool alignedLike (const void* p, const void* planned)
{
    return fftwf_alignment_of (const_cast<float*> (static_cast<const float*> (p))) ==
           fftwf_alignment_of (const_cast<float*> (static_cast<const float*> (planned)));
}

void realForward (const FFTF_Setup* s, const float* input, float* output)
{
    const int N = s->N;
    const float* in = input;
    // The r2c plan may run on input directly only if its alignment matches time; otherwise input
    // is copied into time and the plan reads that.
    if (! alignedLike (input, s->time))
    {
        std::memcpy (s->time, input, sizeof (float) * size_t (N));
        in = s->time;
    }
    fftwf_execute_dft_r2c (s->forward, const_cast<float*> (in), s->spectrum);
    const fftwf_complex* X = s->spectrum;
    // DC and Nyquist are real for real input, so only their real parts are kept, packed into slots
    // 0 and 1; for N = 8 the output is r0, r4, r1, i1, r2, i2, r3, i3.
    output[0] = X[0][0];
    output[1] = X[N / 2][0];
    // Bins 1 … N/2 − 1 are laid out alike on both sides.
    std::memcpy (output + 2, X[1], sizeof (float) * size_t (N - 2));
}

void realBackward (const FFTF_Setup* s, const float* input, float* output)
{
    const int N = s->N;
    fftwf_complex* X = s->spectrum;
    // Rebuilds the N/2 + 1 bins from the packed layout with zero imaginary parts for DC and
    // Nyquist; since input is read into spectrum first, input and output may be one array.
    X[0][0] = input[0];
    X[0][1] = 0.0f;
    X[N / 2][0] = input[1];
    X[N / 2][1] = 0.0f;
    std::memcpy (X[1], input + 2, sizeof (float) * size_t (N - 2));
    if (alignedLike (output, s->time))
        fftwf_execute_dft_c2r (s->backward, X, output);
    else
    {
        fftwf_execute_dft_c2r (s->backward, X, s->time);
        std::memcpy (output, s->time, sizeof (float) * size_t (N));
    }
}

void complexTransform (const FFTF_Setup* s, const float* input, float* output, fftf_direction_t direction)
{
    const size_t bytes = sizeof (fftwf_complex) * size_t (s->N);
    // Copying N pairs in and out through both buffers lets input and output alias and puts no
    // alignment rule on the caller.
    std::memcpy (s->time, input, bytes);
    fftwf_execute_dft (direction == FFTF_FORWARD ? s->forward : s->backward, reinterpret_cast<fftwf_complex*> (s->time),
                       s->spectrum);
    std::memcpy (output, s->spectrum, bytes);
}
} // namespace

FFTF_Setup* fftf_new_setup (int N, fftf_transform_t transform)
{
    // A real size must be even so that DC, Nyquist and N/2 − 1 complex bins fill exactly N floats:
    // N = 6 is accepted, N = 7 returns null.
    if (N < 1 || (transform == FFTF_REAL && (N % 2) != 0))
        return nullptr;
    auto* s = new (std::nothrow) FFTF_Setup();
    if (s == nullptr)
        return nullptr;
    s->N = N;
    s->transform = transform;
    const bool real = transform == FFTF_REAL;
    s->time = static_cast<float*> (fftf_aligned_malloc (sizeof (float) * size_t (real ? N : 2 * N)));
    s->spectrum =
        static_cast<fftwf_complex*> (fftf_aligned_malloc (sizeof (fftwf_complex) * size_t (real ? N / 2 + 1 : N)));
    if (s->time != nullptr && s->spectrum != nullptr)
    {
        std::lock_guard<std::mutex> guard (plannerLock());
        // Estimated plans: fast, deterministic start-up, and the arrays are left untouched.
        if (real)
        {
            s->forward = fftwf_plan_dft_r2c_1d (N, s->time, s->spectrum, FFTW_ESTIMATE);
            s->backward = fftwf_plan_dft_c2r_1d (N, s->spectrum, s->time, FFTW_ESTIMATE);
        }
        else
        {
            auto* t = reinterpret_cast<fftwf_complex*> (s->time);
            s->forward = fftwf_plan_dft_1d (N, t, s->spectrum, FFTW_FORWARD, FFTW_ESTIMATE);
            s->backward = fftwf_plan_dft_1d (N, t, s->spectrum, FFTW_BACKWARD, FFTW_ESTIMATE);
        }
    }
    // Reached both when an allocation failed, since no plan is then made, and when planning
    // failed; freeSetup skips null plans before releasing the buffers.
    if (s->forward == nullptr || s->backward == nullptr)
    {
        freeSetup (s);
        return nullptr;
    }
    return s;
}

void fftf_destroy_setup (FFTF_Setup* setup)
{
    if (setup != nullptr)
        freeSetup (setup);
}

void fftf_transform (const FFTF_Setup* setup, const float* input, float* output, float* work,
                     fftf_direction_t direction)
{
    fftf_transform_ordered (setup, input, output, work, direction);
}

void fftf_transform_ordered (const FFTF_Setup* setup, const float* input, float* output, float*,
                             fftf_direction_t direction)
{
    if (setup->transform != FFTF_REAL)
        complexTransform (setup, input, output, direction);
    else if (direction == FFTF_FORWARD)
        realForward (setup, input, output);
    else
        realBackward (setup, input, output);
}

void fftf_transform_padded (const FFTF_Setup* setup, float* input, float* output, fftf_direction_t direction)
{
    const int N = setup->N;
    // Direct execution needs distinct arrays aligned like the planned ones for this direction:
    // time then spectrum forward, spectrum then time backward.
    const bool direct = setup->transform == FFTF_REAL && input != output &&
                        alignedLike (input, direction == FFTF_FORWARD ? setup->time : setup->spectrum[0]) &&
                        alignedLike (output, direction == FFTF_FORWARD ? setup->spectrum[0] : setup->time);
    if (! direct)
    {
        fftf_transform_ordered (setup, input, output, nullptr, direction);
        return;
    }
    auto* bins = reinterpret_cast<fftwf_complex*> (direction == FFTF_FORWARD ? output : input);
    if (direction == FFTF_FORWARD)
    {
        // The complex layout differs from the ordered one only in where bin N/2 sits.
        fftwf_execute_dft_r2c (setup->forward, input, bins);
        // r2c leaves DC's zero imaginary part at index 1 and Nyquist's real part at N; moving that
        // into index 1 gives the ordered layout, e.g. for N = 8 output[8] goes to output[1].
        output[1] = output[N];
        return;
    }
    // Rebuilds FFTW's layout in place: Nyquist moves from slot 1 to slot N, and the imaginary
    // parts of DC (slot 1) and Nyquist (slot N + 1) are zeroed.
    const float nyquist = input[1];
    input[1] = 0.0f;
    input[N] = nyquist;
    input[N + 1] = 0.0f;
    fftwf_execute_dft_c2r (setup->backward, bins, output);
}

void fftf_zreorder (const FFTF_Setup* setup, const float* input, float* output, fftf_direction_t)
{
    const int count = setup->transform == FFTF_REAL ? setup->N : 2 * setup->N;
    // The layout already is the ordered one, so reordering is a copy; memmove lets input and
    // output overlap.
    std::memmove (output, input, sizeof (float) * size_t (count));
}

void fftf_zconvolve_accumulate (const FFTF_Setup* setup, const float* a, const float* b, float* ab, float scaling)
{
    // Real spectra keep real DC and Nyquist in slots 0 and 1 and complex pairs for k = 1 … N/2 −
    // 1, e.g. N = 8 multiplies the pairs at indices 2 to 7; complex spectra multiply all N pairs.
    int first = 0, pairs = setup->N;
    if (setup->transform == FFTF_REAL)
    {
        ab[0] += a[0] * b[0] * scaling;
        ab[1] += a[1] * b[1] * scaling;
        first = 1;
        pairs = setup->N / 2;
    }
    for (int k = first; k < pairs; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        ab[2 * k] += (ar * br - ai * bi) * scaling;
        ab[2 * k + 1] += (ar * bi + ai * br) * scaling;
    }
}

void* fftf_aligned_malloc (size_t bytes)
{
    return pffft_d_aligned_malloc (bytes);
}

void fftf_aligned_free (void* p)
{
    pffft_d_aligned_free (p);
}
