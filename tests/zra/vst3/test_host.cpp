/*
 * Plays the host for the VST3 tests. Bundle loads a module and gets its factory, HostedPlugin
 * creates the first class from it and asks for the other interfaces, and setup() makes it ready to
 * process. Streams, parameter queues and event lists are plain vectors that tests fill or read
 * directly, and RunLoop and PlugFrame record what a plug-in's view asks of them. A HostedPlugin
 * must be destroyed before its Bundle, whose destructor may unload the code it runs.
 */
#include "test_host.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>

namespace zra::test {

using namespace vst3;

Bundle::Bundle(const std::string& path, bool keepMapped, bool callEntryAndExit) {
    // RTLD_LOCAL keeps the bundle's symbols out of other lookups, so they are found through
    // handle_. RTLD_NODELETE leaves the code mapped after dlclose.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (keepMapped ? RTLD_NODELETE : 0));
    if (!handle_) return;
    if (callEntryAndExit) {
        using Entry = bool (*)(void*);
        auto entry = reinterpret_cast<Entry>(dlsym(handle_, "ModuleEntry"));
        entered_ = entry && entry(handle_);
        // A module whose entry is missing or fails is never asked for a factory, and entered_
        // stays false so that ModuleExit isn't called either.
        if (!entered_) return;
    }
    using GetFactory = IPluginFactory* (*)();
    auto get = reinterpret_cast<GetFactory>(dlsym(handle_, "GetPluginFactory"));
    IPluginFactory* f = get ? get() : nullptr;
    void* f2 = nullptr;
    if (f && f->queryInterface(reinterpret_cast<const char*>(iid::IPluginFactory2.bytes), &f2) == result::kOk)
        factory_ = static_cast<IPluginFactory2*>(f2);
}

Bundle::~Bundle() {
    // Goes in reverse of loading: the factory's code and ModuleExit must run while the library is
    // still mapped.
    if (factory_) factory_->release();
    if (entered_) {
        using Exit = bool (*)();
        if (auto exit = reinterpret_cast<Exit>(dlsym(handle_, "ModuleExit"))) exit();
    }
    if (handle_) dlclose(handle_);
}

void* Bundle::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

tresult MemoryStream::read(void* buffer, int32_t n, int32_t* got) {
    // Gives what is left, never less than 0: with 10 bytes, pos 8 and n 4 it takes 2. At the end
    // the call still returns kOk, and a reader sees the end from a count of 0.
    const int64_t take = std::max<int64_t>(0, std::min<int64_t>(n, size() - pos));
    if (virtualSize)
        std::memset(buffer, 0x5A, static_cast<size_t>(take));
    else if (take)
        std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(take));
    pos += take;
    if (got) *got = static_cast<int32_t>(take);
    return result::kOk;
}

tresult MemoryStream::write(void* buffer, int32_t n, int32_t* put) {
    const auto* b = static_cast<const unsigned char*>(buffer);
    // Overwrites in place and grows just as far as needed: 4 bytes with pos 2 and n 4 become 6. A
    // gap left by seeking past the end is filled with zeros.
    if (static_cast<int64_t>(bytes.size()) < pos + n) bytes.resize(static_cast<size_t>(pos + n));
    std::memcpy(bytes.data() + pos, b, static_cast<size_t>(n));
    pos += n;
    if (put) *put = n;
    return result::kOk;
}

tresult MemoryStream::seek(int64_t to, int32_t mode, int64_t* out) {
    if (mode == kIBSeekEnd && sizeUnknown) return result::kFalse;
    const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? pos : size();
    // A target before the start is refused with pos unchanged. One past the end is accepted, and a
    // read from there gets nothing.
    if (base + to < 0) return result::kInvalidArgument;
    pos = base + to;
    if (out) *out = pos;
    return result::kOk;
}

tresult MemoryStream::tell(int64_t* p) {
    if (p) *p = pos;
    return result::kOk;
}

tresult ValueQueue::getPoint(int32_t index, int32_t& offset, ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return result::kInvalidArgument;
    offset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return result::kOk;
}

// Appends without sorting by offset; index is the new point's position, the count before it was
// added.
tresult ValueQueue::addPoint(int32_t offset, ParamValue value, int32_t& index) {
    index = getPointCount();
    points.emplace_back(offset, value);
    return result::kOk;
}

// Starts a new queue even if the id already has one, whereas addParameterData() returns the
// existing queue.
void ParameterChanges::add(ParamID id, std::vector<std::pair<int32_t, double>> points) {
    ValueQueue q;
    q.id = id;
    q.points = std::move(points);
    queues.push_back(std::move(q));
}

IParamValueQueue* ParameterChanges::getParameterData(int32_t index) {
    return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32_t& index) {
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i].id == id) {
            index = static_cast<int32_t>(i);
            return &queues[i];
        }
    queues.reserve(256); // the plug-in may hold a returned queue across further adds
    // Must be read before add(), while the count still equals the new queue's index. Returned
    // pointers stay good as long as there are no more than 256 queues.
    index = getParameterCount();
    add(id, {});
    return &queues.back();
}

void EventList::noteOn(int32_t offset, int pitch, float velocity, int channel, int32_t noteId,
                       float tuningCents) {
    Event e;
    // Clears the whole event, so fields not set below read as zero.
    std::memset(&e, 0, sizeof(e));
    e.sampleOffset = offset;
    e.type = Event::kNoteOnEvent;
    e.noteOn = NoteOnEvent{static_cast<int16_t>(channel), static_cast<int16_t>(pitch), tuningCents, velocity, 0,
                           noteId};
    events.push_back(e);
}

void EventList::noteOff(int32_t offset, int pitch, int channel, int32_t noteId) {
    Event e;
    std::memset(&e, 0, sizeof(e));
    e.sampleOffset = offset;
    e.type = Event::kNoteOffEvent;
    // Here noteId stands between velocity and tuning, while NoteOnEvent has it last.
    e.noteOff = NoteOffEvent{static_cast<int16_t>(channel), static_cast<int16_t>(pitch), 0.0f, noteId, 0.0f};
    events.push_back(e);
}

void EventList::expression(int32_t offset, NoteExpressionTypeID type, int32_t noteId, double value) {
    Event e;
    std::memset(&e, 0, sizeof(e));
    e.sampleOffset = offset;
    e.type = Event::kNoteExpressionValueEvent;
    e.noteExpressionValue = NoteExpressionValueEvent{type, noteId, value};
    events.push_back(e);
}

tresult EventList::getEvent(int32_t index, Event& e) {
    if (index < 0 || index >= getEventCount()) return result::kInvalidArgument;
    e = events[static_cast<size_t>(index)];
    return result::kOk;
}

tresult EventList::addEvent(Event& e) {
    // Copies the event itself but not bytes it points to, so a data event's content has to be read
    // while its sender keeps it alive.
    events.push_back(e);
    return result::kOk;
}

namespace {

// Gives null when the object lacks the interface. Otherwise the caller owns one reference, which
// HostedPlugin's destructor releases.
template <typename I> I* query(FUnknown* object, const Uid& id) {
    void* out = nullptr;
    if (object->queryInterface(reinterpret_cast<const char*>(id.bytes), &out) != result::kOk) return nullptr;
    return static_cast<I*>(out);
}

} // namespace

// Any failure returns early and leaves the later pointers as they were, so tests check ok() before
// using them.
HostedPlugin::HostedPlugin(const Bundle& bundle, FUnknown* context) {
    PClassInfo info;
    if (!bundle.factory() || bundle.factory()->getClassInfo(0, &info) != result::kOk) return;
    void* obj = nullptr;
    if (bundle.factory()->createInstance(info.cid, reinterpret_cast<const char*>(iid::IComponent.bytes),
                                         &obj) != result::kOk)
        return;
    component = static_cast<IComponent*>(obj);
    if (component->initialize(context) != result::kOk) return;
    processor = query<IAudioProcessor>(component, iid::IAudioProcessor);
    // The controller is asked of the component itself, so this host works with plug-ins where one
    // object is both; it creates no separate controller class.
    controller = query<IEditController>(component, iid::IEditController);
    units = query<IUnitInfo>(component, iid::IUnitInfo);
    midiMapping = query<IMidiMapping>(component, iid::IMidiMapping);
}

HostedPlugin::~HostedPlugin() {
    // The extra interfaces are let go first, then the component is terminated, and its own
    // reference is dropped last.
    for (FUnknown* u : {static_cast<FUnknown*>(processor), static_cast<FUnknown*>(controller),
                        static_cast<FUnknown*>(units), static_cast<FUnknown*>(midiMapping)})
        if (u) u->release();
    if (component) {
        component->terminate();
        component->release();
    }
}

bool HostedPlugin::setup(double rate, int32_t maxBlock, int32_t sampleSize) {
    vst3::ProcessSetup s{0, sampleSize, maxBlock, rate};
    if (processor->setupProcessing(s) != result::kOk) return false;
    // Activation has to come after setupProcessing(), and the && makes sure setProcessing() isn't
    // called if activation fails.
    return component->setActive(1) == result::kOk && processor->setProcessing(1) == result::kOk;
}

std::vector<unsigned char> HostedPlugin::state() {
    MemoryStream s;
    if (component->getState(&s) != result::kOk) return {};
    return s.bytes;
}

std::string narrow(const TChar* text) {
    std::string out;
    for (; *text; ++text) {
        uint32_t c = *text;
        // Reading text[1] can't run past the end: c isn't zero, so at worst it is the terminator.
        // A pair such as D83D DE00 becomes 0x1F600; a lone surrogate is encoded by itself in three
        // bytes.
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*++text - 0xDC00);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Counts the bytes after the lead byte. U+00E9 needs one: the lead is 0xC0 | 3 = 0xC3,
        // then 0x80 | 0x29 = 0xA9.
        int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        const uint32_t lead[] = {0, 0xC0, 0xE0, 0xF0};
        out.push_back(static_cast<char>(lead[extra] | (c >> (6 * extra))));
        while (extra-- > 0)
            out.push_back(static_cast<char>(0x80 | ((c >> (6 * extra)) & 0x3F)));
    }
    return out;
}

} // namespace zra::test

namespace zra::test {

using namespace vst3;

tresult ComponentHandler::queryInterface(const TUID iid, void** obj) {
    *obj = nullptr;
    // Unit and run loop support are offered just when the test has switched them on, so it can
    // also play a host without them.
    if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IComponentHandler))
        *obj = static_cast<IComponentHandler*>(this);
    else if (offerUnits && sameUid(iid, iid::IUnitHandler))
        *obj = static_cast<IUnitHandler*>(&units);
    else if (loop && sameUid(iid, iid::IRunLoop))
        return loop->queryInterface(iid, obj);
    return *obj ? result::kOk : result::kNoInterface;
}

tresult RunLoop::queryInterface(const TUID iid, void** obj) {
    *obj = nullptr;
    if (!sameUid(iid, iid::FUnknown) && !sameUid(iid, iid::IRunLoop)) return result::kNoInterface;
    *obj = static_cast<IRunLoop*>(this);
    // The plug-in owes a release() for this reference.
    addRef();
    return result::kOk;
}

tresult RunLoop::registerEventHandler(IEventHandler* handler, int fd) {
    if (!handler || fd < 0) return result::kInvalidArgument;
    // A handler may be listed several times, for instance with different descriptors;
    // unregistering it removes all its entries and succeeds even if there were none.
    descriptors.emplace_back(handler, fd);
    return result::kOk;
}

tresult RunLoop::unregisterEventHandler(IEventHandler* handler) {
    std::erase_if(descriptors, [&](const auto& entry) { return entry.first == handler; });
    return result::kOk;
}

tresult RunLoop::registerTimer(ITimerHandler* handler, uint64_t ms) {
    if (refuseTimers) return result::kFalse;
    if (!handler) return result::kInvalidArgument;
    timers.emplace_back(handler, ms);
    return result::kOk;
}

tresult RunLoop::unregisterTimer(ITimerHandler* handler) {
    std::erase_if(timers, [&](const auto& entry) { return entry.first == handler; });
    return result::kOk;
}

void RunLoop::spinOnce(int maxWaitMs) {
    std::vector<pollfd> ready;
    for (const auto& entry : descriptors) ready.push_back({entry.second, POLLIN, 0});
    int timeout = maxWaitMs;
    // Waits no longer than the shortest timer period: a maximum of 100 ms with timers of 16 and 40
    // waits at most 16.
    for (const auto& entry : timers) timeout = std::min(timeout, static_cast<int>(entry.second));
    ::poll(ready.data(), ready.size(), timeout);
    // Handlers may leave the loop while they are called.
    const auto calls = descriptors;
    // ready was filled from the same list in the same order, so index i means the same handler in
    // both.
    for (size_t i = 0; i < calls.size() && i < ready.size(); ++i)
        if (ready[i].revents & POLLIN) calls[i].first->onFDIsSet(calls[i].second);
    // Timers fire once per spin whatever their period, even when a descriptor ended the wait
    // early.
    fireTimers();
}

void RunLoop::fireTimers() {
    // A copy, because onTimer() may add or remove timers and so disturb the list being walked.
    const auto ticks = timers;
    for (const auto& entry : ticks) entry.first->onTimer();
}

tresult PlugFrame::queryInterface(const TUID iid, void** obj) {
    *obj = nullptr;
    if (loop && sameUid(iid, iid::IRunLoop)) return loop->queryInterface(iid, obj);
    if (!sameUid(iid, iid::FUnknown) && !sameUid(iid, iid::IPlugFrame)) return result::kNoInterface;
    *obj = static_cast<IPlugFrame*>(this);
    return result::kOk;
}

tresult PlugFrame::resizeView(IPlugView* view, ViewRect* rect) {
    if (rect) requests.push_back(*rect);
    // The view hears of its new size before resizeView() returns, and only if the frame agrees.
    // Refused requests are still recorded above.
    if (rect && view && tellsView && answer == result::kOk) view->onSize(rect);
    return answer;
}

} // namespace zra::test
