#pragma once

namespace zr {

// What a level meter shows of levels that arrive block by block while it is
// read once a UI frame, both at rates of their own. A level at or above the
// shown one shows at once; a lower one is reached by falling at a rate in dB
// a second. Between blocks the shown level holds. When no level has come for
// `staleSeconds` (the stream stopped) the meter falls to its floor. Every
// step goes by the time given, never by the number of frames.
class MeterBallistics {
public:
    struct Config {
        double floorDb = -60.0;
        double fallDbPerSecond = 24.0;
        double staleSeconds = 0.25;
    };

    MeterBallistics() = default;
    explicit MeterBallistics(const Config& config) : config(config) {}

    // A linear peak (0 to 1 and beyond) in dB, no lower than the floor.
    double toDb(float peak) const;
    // A new block's level in dB, at `now` seconds.
    void arrive(double dB, double now);
    void arrivePeak(float peak, double now) { arrive(toDb(peak), now); }
    // The level to show at `now` (seconds, not before the last call).
    double levelAt(double now);
    // The level the last levelAt answered.
    double level() const { return shown; }
    // Above the floor: the meter still shows something, and its frames
    // must keep coming for it to fall or follow.
    bool showsSomething() const { return shown > config.floorDb; }
    // Back to the floor, nothing arrived.
    void reset();

private:
    Config config;
    double target = config.floorDb;
    double shown = config.floorDb;
    double arrivedAt = 0.0;
    double lastTime = 0.0;
    bool arrived = false;
};

} // namespace zr
