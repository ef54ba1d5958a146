#pragma once

/** A two-pole resonance whose frequency glides from startHz towards endHz: the "boing" of a short
    spring set swinging by a transient, a little sharp at first while the spring is deflected most.

    Its impulse response is a decaying sine of unit starting amplitude, so a level set on its input
    is the level of the ring.
*/
class GlidingResonator
{
public:
    GlidingResonator (double startHz, double endHz, double glideSeconds, double t60Seconds, double sampleRate);

    double processSample (double x);

private:
    double startHz, endHz, glideFactor, radius, rate;
    double glide = 1.0; // how much of the glide is still to come
    double y1 = 0.0, y2 = 0.0;
};
