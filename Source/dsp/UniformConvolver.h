#pragma once

#include "dsp/CpuFeatures.h"
#include "dsp/FFT.h"

#include <memory>
#include <vector>

namespace Orvalen::dsp
{
/** Uniformly partitioned overlap-add FFT convolution of one channel with one impulse response.

    Blocks of B samples (the maximum block rounded up to a power of two) are transformed with F = 4B
    points for B <= 128 and F = 2B above, so each IR partition holds P = F - B samples. Spectra are kept
    in a split layout (real parts, then imaginary parts) so a complex multiply-accumulate is four plain
    vector multiply-adds.

    Built on the loader thread; afterwards used by one thread at a time (the audio thread).
*/
class UniformConvolver
{
public:
    /** When to do the work of a frame in processDelayed. */
    enum class Schedule
    {
        atBoundary, // the products of the older partitions spread over the frame, the transforms at its end
        spread      // everything spread over the frame; for blocks of 2 and more (see processDelayed)
    };

    /** Which part of a frame the spread schedule uses. Two channels' convolvers built alike would run
        their transforms in the same audio blocks; with one of them in the middle half of the frame,
        the other channel's transforms fall between its own. */
    enum class SpreadWindow
    {
        wholeFrame,
        middleHalf
    };

    /** Allocates everything and transforms the IR partitions; not for the audio thread. */
    UniformConvolver (const float* impulse,
                      size_t numSamples,
                      size_t maximumBlockSize,
                      Schedule schedule = Schedule::atBoundary,
                      SpreadWindow window = SpreadWindow::wholeFrame);

    /** Clears all signal state; never allocates. */
    void reset() noexcept;

    /** Zero-latency convolution of any number of samples; in may equal out. */
    void process (const float* in, float* out, size_t numSamples) noexcept;

    /** Convolution delayed by exactly B samples; in may equal out. The products of the older partitions
        are accumulated gradually as samples arrive. With Schedule::atBoundary the newest segment's
        transform, product and inverse transform fall on the frame boundary. With Schedule::spread the
        older partitions need nothing of the newest segment, so their transforms run during the frame
        too, and the first partition runs in a convolver of half the block, two of its blocks late
        (processSpread): no block carries a transform of the whole frame. */
    void processDelayed (const float* in, float* out, size_t numSamples) noexcept;

    /** Convolution delayed by exactly 2B samples; in may equal out. With a frame of slack, all the work
        for a frame (the forward transform of the last complete segment, the products of every partition
        and the inverse transform with its overlap) is spread over the next frame in step with the
        samples received. */
    void processSpread (const float* in, float* out, size_t numSamples) noexcept;

    size_t getBlockSize() const noexcept { return partBlock; }
    size_t getTransformSize() const noexcept { return transformSize; }
    size_t getNumPartitions() const noexcept { return irPartitions; }

    /** The vector kernels picked when this convolver was built (see CpuFeatures). */
    CpuFeatures::Kernels getKernels() const noexcept { return kernels; }

    /** out += in * ir over two split spectra of F points (see above), F + 1 floats each. */
    using MultiplyAccumulate = void (*) (const float* in, const float* ir, float* out, size_t transformSize) noexcept;

    /** The spectrum multiply-accumulate for the given kernels; exposed for benchmarks. */
    static MultiplyAccumulate getMultiplyAccumulate (CpuFeatures::Kernels kernels) noexcept;

private:
    void forwardToSplit (float* data) noexcept;
    void splitToShared (float* data) noexcept;
    void accumulateOlderSegments() noexcept;
    void accumulateOlderSegmentsUpTo (size_t partitionsDone) noexcept;
    void multiplyCurrentSegment (const float* segment) noexcept;
    void endOfFrame() noexcept;
    void overlapIntoCarry (float* frame) noexcept;
    void processSpreadFrames (const float* in,
                              float* out,
                              size_t numSamples,
                              UniformConvolver* firstPartitionConvolver) noexcept;
    void runSpreadStepsUpTo (size_t stepsDue, size_t firstPartitionHere) noexcept;

    size_t partBlock, transformSize;
    std::unique_ptr<FFT> fft;
    CpuFeatures::Kernels kernels;
    MultiplyAccumulate multiplyAccumulate; // chosen once here: the spectra's products are most of the work
    size_t irPartitions, inputSlots;
    size_t slotIndex = 0, fillPos = 0;
    size_t accumulatedPartitions = 0;  // older partitions already summed into specAcc for the next frame
    size_t spreadSteps = 0;            // steps of a spread frame done so far (see runSpreadStepsUpTo)
    size_t spreadStart = 0, spreadEnd; // the part of a frame, in samples, that a spread frame's steps use
    std::vector<float> frameIn, specOut, specAcc, carry;
    std::vector<float> frameDone, spreadOut;          // spread frames: the last complete input, the output playing
    std::unique_ptr<UniformConvolver> firstPartition; // Schedule::spread: partition 0 at half the block
    std::vector<std::vector<float>> inputSpectra, irSpectra;
    std::vector<float> scratch; // F + 2 floats for layout changes
};
} // namespace Orvalen::dsp
