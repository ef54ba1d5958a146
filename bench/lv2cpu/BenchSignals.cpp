#include "BenchSignals.h"

#include "Random.h"
#include "WavWriter.h"

#include <cmath>

namespace
{
constexpr double sixtyDecibels = 6.907755278982137; // ln (1000)

template <typename Sample>
BenchSignals::Channels render (double seconds, uint64_t seed, Sample&& sample)
{
    const auto frames = (size_t) std::lround (seconds * BenchSignals::sampleRate);
    BenchSignals::Channels channels (2, std::vector<double> (frames));
    Random random (seed);

    // Interleaved draws, so that lengthening the file keeps its beginning.
    for (size_t n = 0; n < frames; ++n)
        for (auto& channel : channels)
            channel[n] = sample (random, (double) n / (double) (frames > 1 ? frames - 1 : 1));

    return channels;
}
} // namespace

BenchSignals::Channels BenchSignals::noise (double seconds, uint64_t seed)
{
    return render (seconds, seed, [] (Random& random, double) { return random.nextRange (-0.5, 0.5); });
}

BenchSignals::Channels BenchSignals::decayingNoise (double seconds, uint64_t seed)
{
    return render (seconds,
                   seed,
                   [] (Random& random, double position)
                   { return 0.1 * random.nextGaussian() * std::exp (-sixtyDecibels * position); });
}

bool BenchSignals::write (const Channels& channels, const std::string& path)
{
    WavWriter writer (WavWriter::SampleFormat::float32, (int) channels.size(), sampleRate);
    writer.addFormatChunk();
    writer.addDataChunk (channels);
    return writer.writeTo (path);
}
