#pragma once

namespace zr {

// Rubber band beyond a content edge: a resistance curve for pulls past the
// edge, and an overdamped spring that brings the content back to it.
class ElasticOverscrollProcessor {
public:
    // Starts the spring at offset (from the edge) moving with velocity.
    // The spring counts as at rest below threshold (at least 0.5).
    void startBounceBack(double offset, double velocity, double threshold);

    // Advances by timeScale * dt and returns the offset from the edge; 0
    // once the spring is at rest.
    double process(double dt);

    // Visible offset for a raw pull of distance beyond an edge of a view of
    // the given size.
    static double edgeResistance(double distance, double size);
    // Raw pull that shows the given visible offset (limited to three sizes).
    static double inverseEdgeResistance(double offset, double size);

    bool isFinished() const { return finished; }
    void markFinished() { finished = true; }
    double getFastAmplitude() const { return ampFast; }
    double getSlowAmplitude() const { return ampSlow; }

    // Which edge the offset is measured from; kept for the scroller.
    bool atMinEdge = false;
    double timeScale = 1;

private:
    double offsetAt(double t) const;

    double time = 0;
    double threshold = 0.5;
    bool finished = true;
    double r1 = 0;
    double r2 = 0;
    double ampFast = 0;
    double ampSlow = 0;
};

} // namespace zr
