#pragma once

namespace zr {

// Decelerating motion of one axis after a throw. The speed follows a
// stretched exponential v(t) = v0 * exp(-a * t^p) whose shape depends on how
// fast the throw was; the fling ends when the speed falls to one unit per
// second (in scaled units).
class FlingCurveProcessor {
public:
    // Prepares a fling from startPos with velocity in units per second.
    // scale is the pixel scale (values below 1 count as 1).
    void init(double startPos, double velocity, double scale);

    // Advances by dt seconds and returns the distance moved in this step.
    double process(double dt);

    double getVelocity() const;
    double getRemainingDistance() const;

    bool isFinished() const { return finished; }
    void markFinished() { finished = true; }
    double getPosition() const { return position; }
    double getDuration() const { return duration; }
    double getInitialSpeed() const { return initialSpeed; }
    // Signed distance of the whole fling in units.
    double getTotalDistance() const { return totalDistance * scale; }
    double getDecay() const { return a; }
    double getStretch() const { return p; }

private:
    double speedAt(double t) const;

    double startPos = 0;
    double initialSpeed = 0; // scaled units per second
    double totalDistance = 0; // scaled units
    double a = 0;
    double p = 1;
    double scale = 1;
    double duration = 0;
    double time = 0;
    double prevTime = 0;
    double traveled = 0;
    double position = 0;
    double sign = 1;
    bool finished = true;
};

} // namespace zr
