#pragma once

#include <complex>
#include <string>
#include <vector>

/** Decodes a written WAV file back and measures it, so the printout describes the committed bytes
    rather than the model's doubles.
*/
class IrAnalysis
{
public:
    /** Reads PCM 16/24-bit or 32-bit float WAV data; false if the file cannot be decoded. */
    bool load (const std::string& path);

    /** Measures samples held in memory instead of a file (one vector per channel). */
    void setChannels (std::vector<std::vector<double>> samples, double rateHz);

    double peakDb() const;                    // dBFS over both channels
    double rmsDb() const;                     // dBFS over both channels and the whole file
    double t60Seconds() const;                // Schroeder integral, line fitted from -5 to -35 dB, extrapolated
    double centroidHz() const;                // magnitude-weighted, 20 Hz .. 20 kHz, both channels
    double tailDb() const;                    // loudest sample of the last 200 ms, relative to the peak
    double dcRatio() const;                   // |sum of samples| / sum of |samples|, worst channel
    int onsetSample() const;                  // first sample within 40 dB of the peak
    double energyMs (double fraction) const;  // time by which that fraction of the energy has arrived
    double bandDb (double frequencyHz) const; // magnitude at a frequency relative to 1 kHz (channel 0)

    //==============================================================================
    // How a reverb tail behaves over time

    /** T30 (as t60Seconds) of the band lowHz .. highHz, both channels. */
    double bandT30Seconds (double lowHz, double highHz) const;

    /** Mean power per hertz of the band lowHz .. highHz in dB, all channels together. */
    double bandLevelDb (double lowHz, double highHz) const;

    /** T30 of the octave around a centre frequency. */
    double octaveT30Seconds (double centreHz) const;

    /** How far the band's envelope swings between repeats: the mono sum's band lowHz .. highHz in
        5 ms RMS windows, its decay trend removed, 90th minus 10th percentile in dB. Decaying noise
        reads about 8 dB; separate echoes with quiet between them read 17 dB and more. */
    double envelopeDepthDb (double lowHz, double highHz, double fromSeconds, double toSeconds) const;

    /** How strongly the mono sum's energy envelope repeats at echo-like periods (20 .. 80 ms):
        the swing of the detrended envelope's normalised autocorrelation over those lags, highest
        minus lowest, 0 (a wash) .. 1 (a comb). */
    double periodicity (double fromSeconds, double toSeconds) const;

    /** Zero-lag correlation of left and right over the whole response. */
    double correlation() const;

    /** Frequency of the strongest spectral peak of the mono sum within lowHz .. highHz, measured
        over one stretch of time, so a ringing resonance can be followed as it glides. */
    double peakFrequencyHz (double lowHz, double highHz, double fromSeconds, double toSeconds) const;

    int frames() const { return channels.empty() ? 0 : (int) channels[0].size(); }
    const std::vector<std::vector<double>>& getChannels() const { return channels; }
    double getSampleRate() const { return sampleRate; }

private:
    std::vector<double> magnitudeSpectrum (const std::vector<double>& x, size_t fftSize) const;
    std::vector<std::complex<double>> analyticBand (size_t channel, double lowHz, double highHz) const;
    const std::vector<std::complex<double>>& spectrum (size_t channel) const;
    std::vector<double> monoSum() const;
    std::vector<std::complex<double>> monoBand (double lowHz, double highHz) const; // analytic

    std::vector<std::vector<double>> channels;
    mutable std::vector<std::vector<std::complex<double>>> spectra; // per channel, made on first use
    double sampleRate = 0.0;
};
