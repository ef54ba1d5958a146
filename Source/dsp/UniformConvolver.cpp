#include "dsp/UniformConvolver.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

#if defined(__ARM_NEON)
    #include <arm_neon.h>
#elif defined(__SSE2__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

// AVX2 kernels are built beside the baseline ones (as functions with their own target) and chosen at
// run time, so the plug-in still runs on processors without them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define COILVOX_AVX2_KERNELS 1
    #include <immintrin.h>
#else
    #define COILVOX_AVX2_KERNELS 0
#endif

namespace Orvalen::dsp
{
namespace
{
    int log2Of (size_t powerOfTwo)
    {
        int order = 0;
        while (((size_t) 1 << order) < powerOfTwo)
            ++order;
        return order;
    }

    // The bins a vector loop left over, and bin H, whose real part sits alone at float F.
    void multiplyAccumulateRest (
        const float* in, const float* ir, float* out, size_t transformSize, size_t firstBin) noexcept
    {
        const size_t h = transformSize / 2;
        const float *inRe = in, *inIm = in + h, *irRe = ir, *irIm = ir + h;
        float *outRe = out, *outIm = out + h;

        for (size_t k = firstBin; k < h; ++k)
        {
            outRe[k] += inRe[k] * irRe[k] - inIm[k] * irIm[k];
            outIm[k] += inRe[k] * irIm[k] + inIm[k] * irRe[k];
        }

        out[transformSize] += in[transformSize] * ir[transformSize];
    }

    /** out += in * ir on split spectra of F floats: H real parts, H imaginary parts, then bin H's real. */
    void multiplyAccumulateBaseline (const float* in, const float* ir, float* out, size_t transformSize) noexcept
    {
        const size_t h = transformSize / 2;
        const float *inRe = in, *inIm = in + h, *irRe = ir, *irIm = ir + h;
        float *outRe = out, *outIm = out + h;
        size_t k = 0;

#if defined(__ARM_NEON)
        for (; k + 4 <= h; k += 4)
        {
            const auto ar = vld1q_f32 (inRe + k), ai = vld1q_f32 (inIm + k);
            const auto br = vld1q_f32 (irRe + k), bi = vld1q_f32 (irIm + k);
            auto cr = vld1q_f32 (outRe + k), ci = vld1q_f32 (outIm + k);
            cr = vmlsq_f32 (vmlaq_f32 (cr, ar, br), ai, bi);
            ci = vmlaq_f32 (vmlaq_f32 (ci, ar, bi), ai, br);
            vst1q_f32 (outRe + k, cr);
            vst1q_f32 (outIm + k, ci);
        }
#elif defined(__SSE2__) || defined(_M_X64)
        for (; k + 4 <= h; k += 4)
        {
            const auto ar = _mm_loadu_ps (inRe + k), ai = _mm_loadu_ps (inIm + k);
            const auto br = _mm_loadu_ps (irRe + k), bi = _mm_loadu_ps (irIm + k);
            const auto re = _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi));
            const auto im = _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br));
            _mm_storeu_ps (outRe + k, _mm_add_ps (_mm_loadu_ps (outRe + k), re));
            _mm_storeu_ps (outIm + k, _mm_add_ps (_mm_loadu_ps (outIm + k), im));
        }
#endif
        multiplyAccumulateRest (in, ir, out, transformSize, k);
    }

#if COILVOX_AVX2_KERNELS
    /** The same on eight lanes with fused multiply-adds; only called where the processor has both. */
    __attribute__ ((target ("avx2,fma"))) void
    multiplyAccumulateAvx2 (const float* in, const float* ir, float* out, size_t transformSize) noexcept
    {
        const size_t h = transformSize / 2;
        const float *inRe = in, *inIm = in + h, *irRe = ir, *irIm = ir + h;
        float *outRe = out, *outIm = out + h;
        size_t k = 0;

        for (; k + 8 <= h; k += 8)
        {
            const auto ar = _mm256_loadu_ps (inRe + k), ai = _mm256_loadu_ps (inIm + k);
            const auto br = _mm256_loadu_ps (irRe + k), bi = _mm256_loadu_ps (irIm + k);
            const auto cr = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, _mm256_loadu_ps (outRe + k)));
            const auto ci = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, _mm256_loadu_ps (outIm + k)));
            _mm256_storeu_ps (outRe + k, cr);
            _mm256_storeu_ps (outIm + k, ci);
        }

        // Clean upper halves before any SSE code runs again: GCC 12 leaves them dirty across the tail
        // call below, and then every later SSE instruction in the plug-in pays for merging them.
        _mm256_zeroupper();
        multiplyAccumulateRest (in, ir, out, transformSize, k);
    }
#endif

    // Bins 0..H of the shared interleaved layout into the split layout (float H is bin 0's imaginary
    // part, which is 0), through a scratch of F floats.
    void interleavedToSplit (float* x, float* scratch, size_t transformSize) noexcept
    {
        const size_t h = transformSize / 2;
        for (size_t k = 0; k < h; ++k)
        {
            scratch[k] = x[2 * k];
            scratch[h + k] = x[2 * k + 1];
        }
        std::copy (scratch, scratch + transformSize, x); // x[F], bin H's real part, stays
    }

    // The inverse of interleavedToSplit, through a scratch of F + 2 floats.
    void splitToInterleaved (float* x, float* scratch, size_t transformSize) noexcept
    {
        const size_t h = transformSize / 2;
        for (size_t k = 0; k < h; ++k)
        {
            scratch[2 * k] = x[k];
            scratch[2 * k + 1] = x[h + k];
        }
        scratch[1] = 0.0f;
        scratch[transformSize] = x[transformSize];
        scratch[transformSize + 1] = 0.0f;
        std::copy (scratch, scratch + transformSize + 2, x);
    }

    void add (float* dest, const float* src, size_t n) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            dest[i] += src[i];
    }
} // namespace

//==============================================================================
UniformConvolver::UniformConvolver (
    const float* impulse, size_t numSamples, size_t maximumBlockSize, Schedule schedule, SpreadWindow window)
    : partBlock ((size_t) juce::nextPowerOfTwo ((int) std::max<size_t> (1, maximumBlockSize)))
    , transformSize (partBlock > 128 ? 2 * partBlock : 4 * partBlock)
    , fft (std::make_unique<FFT> (log2Of (transformSize)))
    , kernels (CpuFeatures::selected())
    , multiplyAccumulate (getMultiplyAccumulate (kernels))
{
    // Small blocks use longer partitions (3B) so that the number of partitions, and with it the
    // per-block cost of the older segments, stays low; the input spectra are then kept for 3 blocks
    // per partition.
    const size_t partLength = transformSize - partBlock;
    irPartitions = std::max<size_t> (1, (numSamples + partLength - 1) / partLength);
    inputSlots = partBlock > 128 ? irPartitions : 3 * irPartitions;

    const size_t spectrumFloats = 2 * transformSize;
    frameIn.assign (transformSize, 0.0f);
    specOut.assign (spectrumFloats, 0.0f);
    specAcc.assign (spectrumFloats, 0.0f);
    carry.assign (transformSize, 0.0f);
    frameDone.assign (transformSize, 0.0f);
    spreadOut.assign (spectrumFloats, 0.0f);
    inputSpectra.assign (inputSlots, std::vector<float> (spectrumFloats, 0.0f));
    irSpectra.assign (irPartitions, std::vector<float> (spectrumFloats, 0.0f));
    scratch.assign (transformSize + 2, 0.0f);

    // The partitions are transformed once, by a short-lived transform of the same size.
    FFT partitionFFT (log2Of (transformSize));

    for (size_t i = 0; i < irPartitions; ++i)
    {
        auto& spectrum = irSpectra[i];
        const size_t start = i * partLength;
        const size_t count = std::min (partLength, numSamples - start);
        std::copy (impulse + start, impulse + start + count, spectrum.begin());
        partitionFFT.forwardReal (spectrum.data(), true);
        interleavedToSplit (spectrum.data(), scratch.data(), transformSize);
    }

    spreadEnd = partBlock;

    if (window == SpreadWindow::middleHalf)
    {
        spreadStart = partBlock / 4;
        spreadEnd = partBlock - partBlock / 4;
    }

    // Two blocks of half the size make the delay of one block, with a frame of slack for spreading.
    if (schedule == Schedule::spread && partBlock >= 2)
        firstPartition = std::make_unique<UniformConvolver> (impulse,
                                                             std::min (partLength, numSamples),
                                                             partBlock / 2,
                                                             Schedule::atBoundary,
                                                             window);

    reset();
}

UniformConvolver::MultiplyAccumulate
UniformConvolver::getMultiplyAccumulate ([[maybe_unused]] CpuFeatures::Kernels kernelsToUse) noexcept
{
#if COILVOX_AVX2_KERNELS
    if (kernelsToUse == CpuFeatures::Kernels::avx2Fma)
        return multiplyAccumulateAvx2;
#endif
    return multiplyAccumulateBaseline;
}

void UniformConvolver::reset() noexcept
{
    std::fill (frameIn.begin(), frameIn.end(), 0.0f);
    std::fill (carry.begin(), carry.end(), 0.0f);
    std::fill (specAcc.begin(), specAcc.end(), 0.0f);
    std::fill (specOut.begin(), specOut.end(), 0.0f);
    std::fill (frameDone.begin(), frameDone.end(), 0.0f);
    std::fill (spreadOut.begin(), spreadOut.end(), 0.0f);

    for (auto& spectrum : inputSpectra)
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);

    slotIndex = 0;
    fillPos = 0;
    accumulatedPartitions = 0;
    spreadSteps = 0;

    if (firstPartition != nullptr)
        firstPartition->reset();
}

//==============================================================================
void UniformConvolver::forwardToSplit (float* x) noexcept
{
    fft->forwardReal (x, true);
    interleavedToSplit (x, scratch.data(), transformSize);
}

void UniformConvolver::splitToShared (float* x) noexcept { splitToInterleaved (x, scratch.data(), transformSize); }

void UniformConvolver::accumulateOlderSegments() noexcept
{
    // Partition i meets the input segment i * step blocks old.
    const size_t step = inputSlots / irPartitions;
    std::fill (specAcc.begin(), specAcc.begin() + (ptrdiff_t) transformSize + 1, 0.0f);
    size_t index = slotIndex;

    for (size_t i = 1; i < irPartitions; ++i)
    {
        index += step;
        if (index >= inputSlots)
            index -= inputSlots;

        multiplyAccumulate (inputSpectra[index].data(), irSpectra[i].data(), specAcc.data(), transformSize);
    }
}

void UniformConvolver::multiplyCurrentSegment (const float* segment) noexcept
{
    std::copy (specAcc.begin(), specAcc.begin() + (ptrdiff_t) transformSize + 1, specOut.begin());
    multiplyAccumulate (segment, irSpectra[0].data(), specOut.data(), transformSize);
    splitToShared (specOut.data());
    fft->inverseReal (specOut.data());
}

void UniformConvolver::overlapIntoCarry (float* frame) noexcept
{
    // Overlap-add: what reaches past this block is carried into the next ones.
    const size_t b = partBlock, f = transformSize;
    add (frame + b, carry.data() + b, f - 2 * b);
    std::copy (frame + b, frame + f, carry.begin());
}

void UniformConvolver::endOfFrame() noexcept
{
    overlapIntoCarry (specOut.data());
    slotIndex = slotIndex == 0 ? inputSlots - 1 : slotIndex - 1;
}

void UniformConvolver::process (const float* in, float* out, size_t numSamples) noexcept
{
    while (numSamples > 0)
    {
        const size_t chunk = std::min (numSamples, partBlock - fillPos);
        const bool startsBlock = fillPos == 0;

        std::copy (in, in + chunk, frameIn.begin() + (ptrdiff_t) fillPos);
        auto& segment = inputSpectra[slotIndex];
        std::copy (frameIn.begin(), frameIn.end(), segment.begin());
        forwardToSplit (segment.data());

        // The older segments do not change within a block, so their sum is computed once per block.
        if (startsBlock)
            accumulateOlderSegments();

        multiplyCurrentSegment (segment.data());

        for (size_t j = 0; j < chunk; ++j)
            out[j] = specOut[fillPos + j] + carry[fillPos + j];

        fillPos += chunk;

        if (fillPos == partBlock)
        {
            std::fill (frameIn.begin(), frameIn.end(), 0.0f);
            fillPos = 0;
            endOfFrame();
        }

        in += chunk;
        out += chunk;
        numSamples -= chunk;
    }
}

void UniformConvolver::accumulateOlderSegmentsUpTo (size_t partitionsDone) noexcept
{
    // Partition i meets the input segment i * step blocks old; none of those change before the frame
    // boundary, so the sum can be built ahead of it.
    const size_t step = inputSlots / irPartitions;

    for (; accumulatedPartitions < partitionsDone; ++accumulatedPartitions)
    {
        const size_t i = accumulatedPartitions + 1;
        const size_t index = (slotIndex + i * step) % inputSlots;
        multiplyAccumulate (inputSpectra[index].data(), irSpectra[i].data(), specAcc.data(), transformSize);
    }
}

void UniformConvolver::processDelayed (const float* in, float* out, size_t numSamples) noexcept
{
    if (firstPartition != nullptr)
    {
        processSpreadFrames (in, out, numSamples, firstPartition.get());
        return;
    }

    const size_t olderPartitions = irPartitions - 1;

    while (numSamples > 0)
    {
        const size_t chunk = std::min (numSamples, partBlock - fillPos);
        std::copy (in, in + chunk, frameIn.begin() + (ptrdiff_t) fillPos);
        std::copy (specOut.begin() + (ptrdiff_t) fillPos, specOut.begin() + (ptrdiff_t) (fillPos + chunk), out);
        fillPos += chunk;

        // Spread the older partitions' products over the frame in step with the samples received, so
        // the frame boundary only has to transform the newest segment: no spike every B samples.
        accumulateOlderSegmentsUpTo (olderPartitions * fillPos / partBlock);

        if (fillPos == partBlock)
        {
            auto& segment = inputSpectra[slotIndex];
            std::copy (frameIn.begin(), frameIn.end(), segment.begin());
            forwardToSplit (segment.data());
            multiplyCurrentSegment (segment.data());
            std::fill (specAcc.begin(), specAcc.begin() + (ptrdiff_t) transformSize + 1, 0.0f);
            accumulatedPartitions = 0;
            add (specOut.data(), carry.data(), partBlock);
            std::fill (frameIn.begin(), frameIn.end(), 0.0f);
            endOfFrame();
            fillPos = 0;
        }

        in += chunk;
        out += chunk;
        numSamples -= chunk;
    }
}

//==============================================================================
void UniformConvolver::processSpread (const float* in, float* out, size_t numSamples) noexcept
{
    processSpreadFrames (in, out, numSamples, nullptr);
}

void UniformConvolver::runSpreadStepsUpTo (size_t stepsDue, size_t firstPartitionHere) noexcept
{
    // Step 0 transforms the segment completed at the last boundary, the next steps multiply the
    // partitions from firstPartitionHere on with their segments, and the last transforms the sum back and
    // overlaps it: the output of the next frame, ready in specAcc before this frame ends.
    const size_t step = inputSlots / irPartitions;
    const size_t latest = slotIndex + 1 == inputSlots ? 0 : slotIndex + 1;
    const size_t products = irPartitions - firstPartitionHere;
    const auto spectrumEnd = specAcc.begin() + (ptrdiff_t) transformSize + 1;

    for (; spreadSteps < stepsDue; ++spreadSteps)
    {
        if (spreadSteps == 0)
        {
            auto& segment = inputSpectra[latest];
            std::copy (frameDone.begin(), frameDone.end(), segment.begin());
            forwardToSplit (segment.data());
            std::fill (specAcc.begin(), spectrumEnd, 0.0f);
        }
        else if (spreadSteps <= products)
        {
            // Partition i meets the segment i * step frames older than the latest; when the first
            // partition runs elsewhere the output is due a frame earlier, so each meets one a frame younger.
            const size_t i = firstPartitionHere + spreadSteps - 1;
            const size_t index = (latest + i * step - firstPartitionHere) % inputSlots;
            multiplyAccumulate (inputSpectra[index].data(), irSpectra[i].data(), specAcc.data(), transformSize);
        }
        else
        {
            splitToShared (specAcc.data());
            fft->inverseReal (specAcc.data());
            add (specAcc.data(), carry.data(), partBlock);
            overlapIntoCarry (specAcc.data());
        }
    }
}

void UniformConvolver::processSpreadFrames (const float* in,
                                            float* out,
                                            size_t numSamples,
                                            UniformConvolver* firstPartitionConvolver) noexcept
{
    const size_t firstPartitionHere = firstPartitionConvolver != nullptr ? 1 : 0;
    const size_t steps = irPartitions - firstPartitionHere + 2;

    while (numSamples > 0)
    {
        const size_t chunk = std::min (numSamples, partBlock - fillPos);
        const float* played = spreadOut.data() + fillPos;
        std::copy (in, in + chunk, frameIn.begin() + (ptrdiff_t) fillPos);

        if (firstPartitionConvolver != nullptr)
        {
            firstPartitionConvolver->processSpread (in, out, chunk);
            add (out, played, chunk);
        }
        else
        {
            std::copy (played, played + chunk, out);
        }

        fillPos += chunk;

        // Step s falls due once (s + lag) / steps of the spread window has arrived, the last a step's
        // share or less before the window ends; the boundary then only swaps buffers. A tail runs half a
        // step behind its first partition's convolver, whose frames start with its own, so their
        // transforms fall apart.
        const size_t lagHalves = firstPartitionConvolver != nullptr ? 1 : 0;

        if (fillPos > spreadStart)
        {
            const size_t windowDone = std::min (fillPos, spreadEnd) - spreadStart;
            runSpreadStepsUpTo (
                std::min (steps, (2 * steps * windowDone / (spreadEnd - spreadStart) + 2 - lagHalves) / 2),
                firstPartitionHere);
        }

        if (fillPos == partBlock)
        {
            // The segment just completed goes into the oldest segment's slot at the next frame's first
            // step, once that slot's last product is done.
            std::swap (specAcc, spreadOut);
            std::swap (frameIn, frameDone);
            slotIndex = slotIndex == 0 ? inputSlots - 1 : slotIndex - 1;
            spreadSteps = 0;
            fillPos = 0;
        }

        in += chunk;
        out += chunk;
        numSamples -= chunk;
    }
}
} // namespace Orvalen::dsp
