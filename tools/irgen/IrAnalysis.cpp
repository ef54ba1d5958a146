#include "IrAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
const double pi = 3.141592653589793238463;

uint32_t get32 (const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t) b[at] | ((uint32_t) b[at + 1] << 8) | ((uint32_t) b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24);
}

uint32_t get16 (const std::vector<uint8_t>& b, size_t at) { return (uint32_t) b[at] | ((uint32_t) b[at + 1] << 8); }

// in-place iterative radix-2 FFT; size must be a power of two
void fft (std::vector<std::complex<double>>& a, bool inverse = false)
{
    const size_t n = a.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }

    // one table of twiddles for every stage: the band filters run this on a million points
    std::vector<std::complex<double>> twiddle (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
    {
        const double angle = (inverse ? 2.0 : -2.0) * pi * (double) k / (double) n;
        twiddle[k] = std::complex<double> (std::cos (angle), std::sin (angle));
    }

    for (size_t len = 2; len <= n; len <<= 1)
    {
        const size_t stride = n / len;
        for (size_t i = 0; i < n; i += len)
        {
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * twiddle[k * stride];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }

    if (inverse)
        for (auto& x : a)
            x /= (double) n;
}

size_t powerOfTwoAtLeast (size_t n)
{
    size_t size = 1;
    while (size < n)
        size <<= 1;
    return size;
}

struct Line
{
    double slope, intercept;
};

Line fitLine (const std::vector<double>& x, const std::vector<double>& y)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double count = (double) x.size();
    for (size_t i = 0; i < x.size(); ++i)
    {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }

    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return { slope, (sy - slope * sx) / count };
}

/** Decay time from a signal's energy, sample by sample: Schroeder's backward integral, a line
    fitted from -5 to -35 dB, extrapolated to -60 dB. */
double decayTime (const std::vector<double>& energy, double sampleRate)
{
    std::vector<double> edc (energy.size());
    double acc = 0.0;
    for (size_t i = energy.size(); i-- > 0;)
    {
        acc += energy[i];
        edc[i] = acc;
    }

    std::vector<double> t, db;
    for (size_t i = 0; i < edc.size(); ++i)
    {
        const double level = 10.0 * std::log10 (edc[i] / edc[0] + 1.0e-300);
        if (level <= -5.0 && level >= -35.0)
        {
            t.push_back ((double) i / sampleRate);
            db.push_back (level);
        }
    }

    if (t.size() < 2)
        return 0.0;

    return -60.0 / fitLine (t, db).slope;
}

double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    const double at = fraction * (double) (values.size() - 1);
    const auto below = (size_t) at;
    const size_t above = std::min (below + 1, values.size() - 1);
    return values[below] + (at - (double) below) * (values[above] - values[below]);
}
} // namespace

bool IrAnalysis::load (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    const std::vector<uint8_t> b ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (b.size() < 12 || std::memcmp (b.data(), "RIFF", 4) != 0 || std::memcmp (b.data() + 8, "WAVE", 4) != 0)
        return false;

    int tag = 0, numChannels = 0, bits = 0;
    size_t pos = 12;

    while (pos + 8 <= b.size())
    {
        const size_t size = get32 (b, pos + 4);
        const size_t body = pos + 8;
        if (body + size > b.size())
            return false;

        if (std::memcmp (&b[pos], "fmt ", 4) == 0)
        {
            tag = (int) get16 (b, body);
            numChannels = (int) get16 (b, body + 2);
            sampleRate = get32 (b, body + 4);
            bits = (int) get16 (b, body + 14);
        }
        else if (std::memcmp (&b[pos], "data", 4) == 0 && numChannels > 0)
        {
            const size_t bytesPerSample = (size_t) bits / 8;
            const size_t frameCount = size / (bytesPerSample * (size_t) numChannels);
            spectra.clear();
            channels.assign ((size_t) numChannels, std::vector<double> (frameCount));

            for (size_t i = 0; i < frameCount; ++i)
            {
                for (size_t c = 0; c < (size_t) numChannels; ++c)
                {
                    const size_t at = body + (i * (size_t) numChannels + c) * bytesPerSample;
                    double x = 0.0;

                    if (tag == 3 && bits == 32)
                    {
                        const uint32_t raw = get32 (b, at);
                        float f = 0.0f;
                        std::memcpy (&f, &raw, sizeof (f));
                        x = f;
                    }
                    else if (tag == 1 && bits == 24)
                    {
                        auto v =
                            (int32_t) ((uint32_t) b[at] << 8 | (uint32_t) b[at + 1] << 16 | (uint32_t) b[at + 2] << 24);
                        x = (double) (v >> 8) / 8388608.0;
                    }
                    else if (tag == 1 && bits == 16)
                    {
                        x = (double) (int16_t) get16 (b, at) / 32768.0;
                    }
                    else
                    {
                        return false;
                    }

                    channels[c][i] = x;
                }
            }
        }

        pos = body + size + (size & 1);
    }

    return ! channels.empty();
}

double IrAnalysis::peakDb() const
{
    double peak = 0.0;
    for (auto& ch : channels)
        for (double x : ch)
            peak = std::max (peak, std::abs (x));
    return 20.0 * std::log10 (peak);
}

double IrAnalysis::rmsDb() const
{
    double sum = 0.0;
    size_t n = 0;
    for (auto& ch : channels)
    {
        for (double x : ch)
            sum += x * x;
        n += ch.size();
    }
    return 10.0 * std::log10 (sum / (double) n);
}

double IrAnalysis::t60Seconds() const
{
    std::vector<double> energy ((size_t) frames(), 0.0);
    for (auto& ch : channels)
        for (size_t i = 0; i < ch.size(); ++i)
            energy[i] += ch[i] * ch[i];
    return decayTime (energy, sampleRate);
}

std::vector<double> IrAnalysis::magnitudeSpectrum (const std::vector<double>& x, size_t fftSize) const
{
    std::vector<std::complex<double>> a (fftSize);
    for (size_t i = 0; i < std::min (fftSize, x.size()); ++i)
        a[i] = x[i];

    fft (a);

    std::vector<double> magnitude (fftSize / 2 + 1);
    for (size_t k = 0; k < magnitude.size(); ++k)
        magnitude[k] = std::abs (a[k]);
    return magnitude;
}

double IrAnalysis::centroidHz() const
{
    const size_t fftSize = powerOfTwoAtLeast ((size_t) frames());

    double weighted = 0.0, total = 0.0;
    for (auto& ch : channels)
    {
        const auto magnitude = magnitudeSpectrum (ch, fftSize);
        for (size_t k = 0; k < magnitude.size(); ++k)
        {
            const double f = (double) k * sampleRate / (double) fftSize;
            if (f >= 20.0 && f <= 20000.0)
            {
                weighted += f * magnitude[k];
                total += magnitude[k];
            }
        }
    }
    return weighted / total;
}

double IrAnalysis::tailDb() const
{
    const auto tail = (size_t) (0.2 * sampleRate);
    double peak = 0.0, tailPeak = 0.0;
    for (auto& ch : channels)
    {
        for (size_t i = 0; i < ch.size(); ++i)
        {
            peak = std::max (peak, std::abs (ch[i]));
            if (i + tail >= ch.size())
                tailPeak = std::max (tailPeak, std::abs (ch[i]));
        }
    }
    return tailPeak > 0.0 ? 20.0 * std::log10 (tailPeak / peak) : -999.0;
}

double IrAnalysis::dcRatio() const
{
    double worst = 0.0;
    for (auto& ch : channels)
    {
        double sum = 0.0, absSum = 0.0;
        for (double x : ch)
        {
            sum += x;
            absSum += std::abs (x);
        }
        worst = std::max (worst, std::abs (sum) / absSum);
    }
    return worst;
}

int IrAnalysis::onsetSample() const
{
    const double threshold = std::pow (10.0, (peakDb() - 40.0) / 20.0);
    int first = frames();
    for (auto& ch : channels)
        for (int i = 0; i < (int) ch.size(); ++i)
            if (std::abs (ch[(size_t) i]) >= threshold)
            {
                first = std::min (first, i);
                break;
            }
    return first;
}

double IrAnalysis::energyMs (double fraction) const
{
    double total = 0.0;
    for (auto& ch : channels)
        for (double x : ch)
            total += x * x;

    double acc = 0.0;
    for (int i = 0; i < frames(); ++i)
    {
        for (auto& ch : channels)
            acc += ch[(size_t) i] * ch[(size_t) i];
        if (acc >= fraction * total)
            return 1000.0 * i / sampleRate;
    }
    return 1000.0 * frames() / sampleRate;
}

double IrAnalysis::bandDb (double frequencyHz) const
{
    // a 16384-point spectrum, averaged over a third of an octave so single ripples do not decide
    const size_t fftSize = 16384;
    const auto magnitude = magnitudeSpectrum (channels[0], fftSize);

    auto bandLevel = [&] (double centreHz)
    {
        double sum = 0.0;
        int count = 0;
        for (size_t k = 1; k < magnitude.size(); ++k)
        {
            const double f = (double) k * sampleRate / (double) fftSize;
            if (f >= centreHz / 1.122 && f <= centreHz * 1.122)
            {
                sum += magnitude[k] * magnitude[k];
                ++count;
            }
        }
        return 10.0 * std::log10 (sum / count);
    };

    return bandLevel (frequencyHz) - bandLevel (1000.0);
}

//==============================================================================
void IrAnalysis::setChannels (std::vector<std::vector<double>> samples, double rateHz)
{
    channels = std::move (samples);
    sampleRate = rateHz;
    spectra.clear();
}

const std::vector<std::complex<double>>& IrAnalysis::spectrum (size_t channel) const
{
    // made once, zero-padded to twice the length so a band filter made from it cannot wrap round
    if (spectra.size() != channels.size())
    {
        const size_t fftSize = powerOfTwoAtLeast (2 * (size_t) frames());
        spectra.assign (channels.size(), {});
        for (size_t c = 0; c < channels.size(); ++c)
        {
            spectra[c].assign (fftSize, 0.0);
            std::copy (channels[c].begin(), channels[c].end(), spectra[c].begin());
            fft (spectra[c]);
        }
    }
    return spectra[channel];
}

double IrAnalysis::bandLevelDb (double lowHz, double highHz) const
{
    double sum = 0.0;
    int count = 0;
    for (size_t c = 0; c < channels.size(); ++c)
    {
        const auto& whole = spectrum (c);
        for (size_t k = 1; k < whole.size() / 2; ++k)
        {
            const double f = (double) k * sampleRate / (double) whole.size();
            if (f >= lowHz && f <= highHz)
            {
                sum += std::norm (whole[k]);
                ++count;
            }
        }
    }
    return 10.0 * std::log10 (sum / count + 1.0e-300);
}

std::vector<std::complex<double>> IrAnalysis::analyticBand (size_t channel, double lowHz, double highHz) const
{
    // a band of the whole response's spectrum, positive frequencies only: the real part is the band
    // itself, the magnitude its envelope. Its edges fall over a twelfth of an octave as a raised
    // cosine: a brick wall would smear the loud start over the whole tail as sinc ripple, and the
    // decay of a narrow band would then read many times too long.
    const auto& whole = spectrum (channel);
    const size_t fftSize = whole.size();
    const double edge = std::log (2.0) / 12.0;

    std::vector<std::complex<double>> a (fftSize, 0.0);
    for (size_t k = 1; k < fftSize / 2; ++k)
    {
        const double f = (double) k * sampleRate / (double) fftSize;
        const double outside = std::max (std::log (lowHz / f), std::log (f / highHz)) / edge; // edges away
        if (outside < 1.0)
            a[k] = 2.0 * whole[k] * (outside <= 0.0 ? 1.0 : 0.5 * (1.0 + std::cos (pi * outside)));
    }

    fft (a, true);
    a.resize ((size_t) frames());
    return a;
}

std::vector<std::complex<double>> IrAnalysis::monoBand (double lowHz, double highHz) const
{
    std::vector<std::complex<double>> mono ((size_t) frames(), 0.0);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        const auto one = analyticBand (c, lowHz, highHz);
        for (size_t i = 0; i < one.size(); ++i)
            mono[i] += one[i] / (double) channels.size();
    }
    return mono;
}

std::vector<double> IrAnalysis::monoSum() const
{
    std::vector<double> mono ((size_t) frames(), 0.0);
    for (auto& ch : channels)
        for (size_t i = 0; i < ch.size(); ++i)
            mono[i] += ch[i] / (double) channels.size();
    return mono;
}

double IrAnalysis::bandT30Seconds (double lowHz, double highHz) const
{
    std::vector<double> energy ((size_t) frames(), 0.0);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        const auto band = analyticBand (c, lowHz, highHz);
        for (size_t i = 0; i < band.size(); ++i)
            energy[i] += band[i].real() * band[i].real();
    }
    return decayTime (energy, sampleRate);
}

double IrAnalysis::octaveT30Seconds (double centreHz) const
{
    const double halfOctave = std::sqrt (2.0);
    return bandT30Seconds (centreHz / halfOctave, centreHz * halfOctave);
}

double IrAnalysis::envelopeDepthDb (double lowHz, double highHz, double fromSeconds, double toSeconds) const
{
    // the band of the mono sum: what a listener hears at zero width
    const auto band = monoBand (lowHz, highHz);

    // 5 ms RMS windows a millisecond apart: short enough to see the gap between two echoes
    const auto window = (size_t) std::lround (0.005 * sampleRate);
    const auto hop = (size_t) std::lround (0.001 * sampleRate);
    std::vector<double> t, db;
    for (auto start = (size_t) (fromSeconds * sampleRate); start + window <= (size_t) (toSeconds * sampleRate);
         start += hop)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += std::norm (band[i].real());
        t.push_back ((double) start / sampleRate);
        db.push_back (10.0 * std::log10 (sum / (double) window + 1.0e-300));
    }

    const auto trend = fitLine (t, db);
    for (size_t i = 0; i < db.size(); ++i)
        db[i] -= trend.slope * t[i] + trend.intercept;

    return percentile (db, 0.9) - percentile (db, 0.1);
}

double IrAnalysis::periodicity (double fromSeconds, double toSeconds) const
{
    // the mono sum's envelope (which no steady tone ripples), in 1 ms bins, divided by its fitted
    // exponential decay so that early bins do not dominate
    const auto analytic = monoBand (20.0, 20000.0);

    const auto bin = (size_t) std::lround (0.001 * sampleRate);
    std::vector<double> t, energy, db;
    for (auto start = (size_t) (fromSeconds * sampleRate); start + bin <= (size_t) (toSeconds * sampleRate);
         start += bin)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + bin; ++i)
            sum += std::norm (analytic[i]);
        t.push_back ((double) start / sampleRate);
        energy.push_back (sum);
        db.push_back (10.0 * std::log10 (sum + 1.0e-300));
    }

    const auto trend = fitLine (t, db);
    double mean = 0.0, meanSquare = 0.0;
    for (size_t i = 0; i < energy.size(); ++i)
    {
        energy[i] /= std::pow (10.0, (trend.slope * t[i] + trend.intercept) / 10.0);
        mean += energy[i] / (double) energy.size();
        meanSquare += energy[i] * energy[i];
    }
    for (auto& e : energy)
        e -= mean;

    // scaled by the envelope's whole power, not by its variance, so that the small ripple left on
    // a steady ring cannot pass for echoes
    const double zeroLag = meanSquare;

    // how far the autocorrelation swings across the echo lags: slow leftovers of the decay trend
    // and a steady ring raise it at every lag alike and so count for nothing
    double highest = -1.0, lowest = 1.0;
    for (size_t lag = 20; lag <= 80 && lag < energy.size(); ++lag)
    {
        double sum = 0.0;
        for (size_t i = 0; i + lag < energy.size(); ++i)
            sum += energy[i] * energy[i + lag];
        highest = std::max (highest, sum / zeroLag);
        lowest = std::min (lowest, sum / zeroLag);
    }
    return highest - lowest;
}

double IrAnalysis::correlation() const
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t i = 0; i < (size_t) frames(); ++i)
    {
        lr += channels[0][i] * channels[1][i];
        ll += channels[0][i] * channels[0][i];
        rr += channels[1][i] * channels[1][i];
    }
    return lr / std::sqrt (ll * rr);
}

double IrAnalysis::peakFrequencyHz (double lowHz, double highHz, double fromSeconds, double toSeconds) const
{
    // Hann-windowed stretch, zero-padded eight times, peak refined by a parabola through three bins
    const auto mono = monoSum();
    const auto from = (size_t) (fromSeconds * sampleRate);
    const auto length = (size_t) ((toSeconds - fromSeconds) * sampleRate);
    const size_t fftSize = powerOfTwoAtLeast (8 * length);

    std::vector<std::complex<double>> a (fftSize, 0.0);
    for (size_t i = 0; i < length && from + i < mono.size(); ++i)
        a[i] = mono[from + i] * 0.5 * (1.0 - std::cos (2.0 * pi * (double) i / (double) length));
    fft (a);

    const double binHz = sampleRate / (double) fftSize;
    auto k = (size_t) std::ceil (lowHz / binHz);
    size_t best = k;
    for (; (double) k * binHz <= highHz; ++k)
        if (std::abs (a[k]) > std::abs (a[best]))
            best = k;

    const double l = std::log (std::abs (a[best - 1])), c = std::log (std::abs (a[best])),
                 r = std::log (std::abs (a[best + 1]));
    const double offset = 0.5 * (l - r) / (l - 2.0 * c + r);
    return ((double) best + offset) * binHz;
}
