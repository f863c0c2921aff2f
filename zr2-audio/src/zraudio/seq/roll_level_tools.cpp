/*
 * Reshapes levels, both in note properties and in automation lanes, and draws LFO waves into a
 * lane. scaleLevel is the common curve on a 0..1 scale: the note tool converts each property to
 * that scale and back, while the lane tool applies it to event values directly. lfoShape supplies
 * the wave that toolLfo samples at even steps. The lane tools check their arguments before opening
 * an edit, so a bad lane leaves the model untouched.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_shaping_tools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr::seq {
namespace {

bool validLane(const PianoRollModel& model, int lane) { return lane >= 0 && lane < int(model.lanes.size()); }

// Lane tools open their step themselves but never restore a base: the
// caller restores the lane's events between previews.
void beginLaneEdit(PianoRollModel& model, const char* name) {
    if (!model.inGesture)
        model.beginEdit(name);
}

} // namespace

// Center -1..1 maps to a pivot in 0..1, and the distance from it is curved, multiplied and offset.
// Tension 0.5 gives exponent 0.5, so with the pivot at 0.5 a value of 0.75 moves out to about
// 0.854 before multiply and offset; negative tension pulls values towards the pivot.
float scaleLevel(float value, const ScaleLevelsParams& params) {
    double c = double(params.center) * 0.5 + 0.5;
    double d = double(value) - c;
    double r = std::max(c, 1 - c);
    if (params.tension != 0 && r > 0) {
        double curved = std::pow(std::min(std::fabs(d) / r, 1.0), std::pow(2.0, -2.0 * double(params.tension)));
        d = r * (d < 0 ? -1 : d > 0 ? 1 : 0) * curved;
    }
    return float(std::clamp(d * double(params.multiply) + c + double(params.offset), 0.0, 1.0));
}

void toolScaleLevels(PianoRollModel& model, const ScaleLevelsParams& params, NoteProp prop) {
    model.beginPreviewEdit("Scale levels");
    const NotePropInfo& info = notePropInfo(prop);
    double span = double(info.max - info.min);
    model.forEachTarget([&](RollNote& n) {
        float x = float(double(getNoteProp(n, prop) - info.min) / span);
        setNoteProp(n, prop, info.min + int(std::lround(scaleLevel(x, params) * span)));
    });
    model.commit();
}

void toolScaleLevelsLane(PianoRollModel& model, const ScaleLevelsParams& params, int lane, Tick rangeStart,
                         Tick rangeEnd) {
    if (!validLane(model, lane))
        return;
    beginLaneEdit(model, "Scale levels");
    // An empty or reversed range means the whole lane here, whereas toolLfo does nothing for one.
    bool ranged = rangeStart < rangeEnd;
    for (RollEvent& e : model.lanes[size_t(lane)].events)
        if (!ranged || (e.pos >= rangeStart && e.pos < rangeEnd))
            e.value = scaleLevel(e.value, params);
    model.commit();
}

// Phase counts cycles, and taking off the floor wraps negative phases too. The triangle starts at
// 0 and peaks at a quarter cycle, in step with the sine.
float lfoShape(LfoParams::Shape shape, double phase) {
    double p = phase - std::floor(phase);
    switch (shape) {
    case LfoParams::Square: return p < 0.5 ? 1.f : -1.f;
    case LfoParams::Triangle: return float(p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4);
    default: return float(std::sin(2 * std::numbers::pi * p));
    }
}

void toolLfo(PianoRollModel& model, const LfoParams& params, int lane, Tick rangeStart, Tick rangeEnd, Tick step,
             Tick barTicks) {
    if (!validLane(model, lane) || rangeStart >= rangeEnd || step <= 0 || barTicks <= 0)
        return;
    beginLaneEdit(model, "LFO");
    model.laneErase(lane, rangeStart, rangeEnd - 1);

    const Tick span = rangeEnd - rangeStart;
    // Rounds up so the last partial step gets a point: span 100 and step 30 give points at 0, 30,
    // 60 and 90, none at rangeEnd.
    const Tick count = (span - 1) / step + 1;
    // A geometric sweep needs a ratio of positive speeds. From 1 to 4 it passes 2 halfway, where
    // the linear one passes 2.5.
    const bool geometric = params.logSpeed && params.startSpeed > 0 && params.endSpeed > 0;
    std::vector<RollEvent> wave;
    wave.reserve(size_t(count));
    double phase = params.phase;
    for (Tick k = 0; k < count; ++k) {
        double p = double(k * step) / double(span);
        double centre = params.startValue, range = params.startRange, speed = params.startSpeed;
        if (params.endEnabled) {
            centre += (double(params.endValue) - centre) * p;
            range += (double(params.endRange) - range) * p;
            speed = geometric ? speed * std::pow(double(params.endSpeed) / speed, p)
                              : speed + (double(params.endSpeed) - speed) * p;
        }
        // Range is the full swing from low to high, hence the half: centre 0.5 and range 0.4 move
        // between 0.3 and 0.7.
        double value = centre + range * 0.5 * lfoShape(LfoParams::Shape(params.shape), phase);
        wave.push_back({rangeStart + k * step, float(std::clamp(value, 0.0, 1.0))});
        // Phase is accumulated because the speed can change along the way; speed is in cycles per
        // bar.
        phase += speed * double(step) / double(barTicks);
    }
    std::vector<RollEvent>& events = model.lanes[size_t(lane)].events;
    // Inserting the wave as a block at this point keeps the events in ascending order, which
    // valueAt depends on.
    auto at = std::lower_bound(events.begin(), events.end(), rangeStart,
                               [](const RollEvent& e, Tick t) { return e.pos < t; });
    events.insert(at, wave.begin(), wave.end());
    model.commit();
}

} // namespace zr::seq
