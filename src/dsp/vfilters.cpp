/*
 * Asks the processor at run time whether AVX is usable.
 */
#include "dsp/vfilters.h"

namespace vfilters_detail
{
bool cpuHasAvx() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
}
} // namespace vfilters_detail
