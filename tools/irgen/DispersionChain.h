#pragma once

#include <complex>
#include <vector>

/** A cascade of identical stretched all-pass sections H(z) = (a + D(z)) / (1 + a D(z)), where D is
    a delay of K = fs / 2fC samples: the dispersion of a helical spring's low band.

    The group delay of each section rises steeply towards fC, where the phase of D reaches half a
    turn, so every pass through the chain turns a click into a rising chirp. K need not be whole:
    D is a whole delay followed by a first-order all-pass whose coefficient is solved so that the
    phase is exactly half a turn at fC, which puts each spring on its own fC rather than on the
    nearest fs / 2n.

    Every unit delay inside is scaled by a damping gain g, i.e. the chain is H(z / g): its impulse
    response is the lossless one times g^n, so the loss per second is the same at every frequency,
    however long a frequency lingers in the chain.
*/
class DispersionChain
{
public:
    DispersionChain (int sections, double transitionHz, double coeff, double sampleRate, double dampingPerSample = 1.0);

    double processSample (double x);

    /** Frequency response of one section. */
    std::complex<double> sectionResponse (double frequencyHz) const;

    /** Group delay of the whole chain in samples, from the phase of the sections as built. */
    double groupDelaySamples (double frequencyHz) const;

    /** Where the chain's group delay peaks within lowHz .. highHz: the effective fC. */
    double peakDelayHz (double lowHz, double highHz) const;

    int getNumSections() const { return numSections; }

private:
    int numSections, wholeDelay;
    double a, c = 0.0; // section coefficient and the fractional part's all-pass coefficient
    bool fractional = false;
    double rate, g, gWhole;
    std::vector<double> history; // each section's last wholeDelay inner values, one ring position for all
    std::vector<double> fractionIn, fractionOut;
    int pos = 0;
};
