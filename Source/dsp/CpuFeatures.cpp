/*
 * Chooses between baseline and AVX2+FMA kernels: selected() returns the baseline when the runtime
 * flag is set, when the environment asks for it, or when the processor lacks either feature, and
 * AVX2+FMA otherwise. The environment check and the processor check each run once and are cached
 * in function-local statics.
 */
#include "dsp/CpuFeatures.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Orvalen::dsp
{
namespace
{
    std::atomic<bool> baselineForced{ false };

    bool environmentForcesBaseline() noexcept
    {
        // Read once: the environment is not safe to read while another thread may change it.
        static const bool forced = []
        {
            const char* value = std::getenv ("COILVOX_FORCE_SSE2");
            // Any value except exactly "0" forces the baseline, an empty string included; an unset
            // variable does not.
            return value != nullptr && std::strcmp (value, "0") != 0;
        }();
        return forced;
    }
} // namespace

bool CpuFeatures::hasAvx2Fma() noexcept
{
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    return supported;
#else
    return false;
#endif
}

CpuFeatures::Kernels CpuFeatures::selected() noexcept
{
    // The atomic flag is checked first, then the two cached checks.
    if (baselineForced.load (std::memory_order_relaxed) || environmentForcesBaseline() || ! hasAvx2Fma())
        return Kernels::baseline;

    return Kernels::avx2Fma;
}

void CpuFeatures::forceBaseline (bool shouldForce) noexcept
{
    baselineForced.store (shouldForce, std::memory_order_relaxed);
}

// The baseline's name depends only on the target the code was compiled for, not on the processor.
const char* CpuFeatures::getName (Kernels kernels) noexcept
{
    if (kernels == Kernels::avx2Fma)
        return "avx2+fma";

#if defined(__ARM_NEON)
    return "neon";
#elif defined(__SSE2__) || defined(_M_X64)
    return "sse2";
#else
    return "scalar";
#endif
}
} // namespace Orvalen::dsp
