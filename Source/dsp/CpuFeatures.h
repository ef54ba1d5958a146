#pragma once

namespace Orvalen::dsp
{
/** Which vector kernels the DSP code runs: the baseline the plug-in is compiled for (SSE2 on x86-64,
    NEON on ARM, plain C++ elsewhere) or, on x86-64 processors that have them, AVX2 with FMA.

    Kernels are picked once, where a transform or convolver is built, never per call. Setting the
    environment variable COILVOX_FORCE_SSE2 (to anything but "0") before the program starts keeps the
    baseline everywhere, as on an older machine; tests and benchmarks use forceBaseline() to run both
    kinds side by side in one process.
*/
class CpuFeatures
{
public:
    enum class Kernels
    {
        baseline,
        avx2Fma
    };

    /** What this processor supports, whatever is forced. Any thread. */
    static bool hasAvx2Fma() noexcept;

    /** The kernels newly built objects should use. Any thread; wait-free. */
    static Kernels selected() noexcept;

    /** Makes selected() return the baseline (true) or go back to what the processor supports (false),
        unless the environment forces the baseline anyway. Affects only objects built afterwards.
        Any thread; wait-free. */
    static void forceBaseline (bool shouldForce) noexcept;

    /** Forces the baseline for objects built while it lives (tests and benchmarks). */
    struct ScopedBaseline
    {
        ScopedBaseline() noexcept { forceBaseline (true); }
        ~ScopedBaseline() { forceBaseline (false); }
        ScopedBaseline (const ScopedBaseline&) = delete;
        ScopedBaseline& operator= (const ScopedBaseline&) = delete;
    };

    /** Short name of a kernel set for reports: "sse2"/"neon"/"scalar" or "avx2+fma". */
    static const char* getName (Kernels kernels) noexcept;
};
} // namespace Orvalen::dsp
