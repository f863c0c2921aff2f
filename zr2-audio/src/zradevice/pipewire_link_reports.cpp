/*
 * Watches a PipeWire server's ports, nodes and links and tells, for a link that went away, whether
 * someone undid it or an end had stopped. Registry events on the loop's thread fill three maps
 * keyed by global id, and listeners bound to nodes and links keep their states current. When a
 * link is removed, the states known at that moment decide the verdict, which is queued. Readers on
 * other threads take it from the queue by the JACK names of both ports. One mutex guards the maps,
 * the queue and the connection flags.
 */
#include "zradevice/link_end_reports.h"

#include <pipewire/pipewire.h>
#include <spa/utils/dict.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace zr {

namespace {

// A port by its JACK names: its node's name and its own, or its alias
// (PipeWire's libjack names ports so).
struct Port {
    uint32_t node = 0;
    std::string name, alias;
};

class PipeWireLinkReports;

// Lives on the heap behind a unique_ptr because the listener is handed its address: moving the
// pointer into the map leaves the node where it is. The state stays CREATING until the first info
// event, so until then the node does not count as running.
struct Node {
    PipeWireLinkReports* owner = nullptr;
    std::string name;
    pw_node_state state = PW_NODE_STATE_CREATING;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
};

struct Link {
    PipeWireLinkReports* owner = nullptr;
    uint32_t outPort = 0, inPort = 0;
    pw_link_state state = PW_LINK_STATE_INIT;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
};

// A link that went, by the JACK names of its ends.
struct Gone {
    std::string out, outAlias, in, inAlias;
    LinkEnd end;
    // The ends match in either direction, since the caller names its own port first whether that
    // is the output or the input. With out "synth:out_1" and in "zr:midi_in", joins("zr:midi_in",
    // "synth:out_1") holds through the second half.
    bool joins(std::string const& a, std::string const& b) const {
        auto is = [](std::string const& name, std::string const& full, std::string const& alias) {
            return name == full || (!alias.empty() && name == alias);
        };
        return (is(a, out, outAlias) && is(b, in, inAlias)) || (is(b, out, outAlias) && is(a, in, inAlias));
    }
};

// Turns a missing dictionary or key into an empty string, so callers need no null check; an id
// read from it becomes 0.
char const* lookup(spa_dict const* props, char const* key) {
    char const* value = props != nullptr ? spa_dict_lookup(props, key) : nullptr;
    return value != nullptr ? value : "";
}

// Everything but the constructor and the reads runs on PipeWire's thread,
// with the mutex held.
class PipeWireLinkReports final : public LinkEndReports {
public:
    PipeWireLinkReports(void (*wake)(void*), void* arg) : wake(wake), wakeArg(arg) {}
    ~PipeWireLinkReports() override;
    bool open();

    bool available() const override {
        std::lock_guard lock(mutex);
        return heard && !lost;
    }
    LinkEnd takeLinkEnd(std::string const& ours, std::string const& peer) override;
    bool runs(std::string const& port) const override;

    void global(uint32_t id, char const* type, spa_dict const* props);
    void globalRemoved(uint32_t id);
    void nodeInfo(Node& node, pw_node_info const* info);
    void linkInfo(Link& link, pw_link_info const* info);
    void done(uint32_t id, int seq);
    void failed(uint32_t id, int res);

private:
    void bindNode(uint32_t id, spa_dict const* props);
    void bindLink(uint32_t id, spa_dict const* props);
    void linkWent(Link const& link);
    Port const* portNamed(std::string const& name) const;
    bool nodeRuns(uint32_t node) const;
    std::string fullName(Port const& port) const;

    // Links gone that the JACK side did not ask about: the oldest go first.
    static constexpr size_t kGoneKept = 256;

    // Called from nodeInfo on PipeWire's thread with the mutex held, so it must not call back into
    // this object's reads: the mutex is not recursive. May be null.
    void (*wake)(void*) = nullptr;
    void* wakeArg = nullptr;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook coreListener{}, registryListener{};
    int syncSeq = 0;

    // Taken after the loop's own lock, both in open() and in the callbacks, which the loop runs
    // with that lock held. Code holding this mutex must not wait for the loop's lock, or two
    // threads could block each other.
    mutable std::mutex mutex;
    bool heard = false; // the server has listed what it holds
    bool lost = false;  // the connection failed
    std::map<uint32_t, Port> ports;
    std::map<uint32_t, std::unique_ptr<Node>> nodes;
    std::map<uint32_t, std::unique_ptr<Link>> links;
    std::deque<Gone> gone;
};

// The listeners' tables, in the order PipeWire's headers give the fields.
void onGlobal(void* self, uint32_t id, uint32_t, char const* type, uint32_t, spa_dict const* props) {
    static_cast<PipeWireLinkReports*>(self)->global(id, type, props);
}
void onGlobalRemove(void* self, uint32_t id) { static_cast<PipeWireLinkReports*>(self)->globalRemoved(id); }
pw_registry_events const kRegistryEvents = {PW_VERSION_REGISTRY_EVENTS, &onGlobal, &onGlobalRemove};

void onDone(void* self, uint32_t id, int seq) { static_cast<PipeWireLinkReports*>(self)->done(id, seq); }
void onError(void* self, uint32_t id, int, int res, char const*) { static_cast<PipeWireLinkReports*>(self)->failed(id, res); }
pw_core_events makeCoreEvents() {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.done = &onDone;
    events.error = &onError;
    return events;
}
pw_core_events const kCoreEvents = makeCoreEvents();

void onNodeInfo(void* node, pw_node_info const* info) {
    static_cast<Node*>(node)->owner->nodeInfo(*static_cast<Node*>(node), info);
}
pw_node_events makeNodeEvents() {
    pw_node_events events{};
    events.version = PW_VERSION_NODE_EVENTS;
    events.info = &onNodeInfo;
    return events;
}
pw_node_events const kNodeEvents = makeNodeEvents();

void onLinkInfo(void* link, pw_link_info const* info) {
    static_cast<Link*>(link)->owner->linkInfo(*static_cast<Link*>(link), info);
}
pw_link_events const kLinkEvents = {PW_VERSION_LINK_EVENTS, &onLinkInfo};

// Builds loop, context and connection in that order and returns false if one fails, leaving what
// exists to the destructor. True means the connection stands, not that the listing has arrived:
// until done() sees the sync answered, takeLinkEnd gives Unknown.
bool PipeWireLinkReports::open() {
    pw_init(nullptr, nullptr);
    loop = pw_thread_loop_new("zr-pipewire", nullptr);
    if (loop == nullptr) return false;
    context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (context == nullptr || pw_thread_loop_start(loop) != 0) return false;
    pw_thread_loop_lock(loop);
    core = pw_context_connect(context, nullptr, 0);
    if (core != nullptr) {
        std::lock_guard lock(mutex);
        pw_core_add_listener(core, &coreListener, &kCoreEvents, this);
        registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        if (registry != nullptr) pw_registry_add_listener(registry, &registryListener, &kRegistryEvents, this);
        // Sent after the registry request: the server answers in order, so its reply means the
        // existing objects have been announced.
        syncSeq = pw_core_sync(core, PW_ID_CORE, 0);
    }
    pw_thread_loop_unlock(loop);
    return core != nullptr && registry != nullptr;
}

PipeWireLinkReports::~PipeWireLinkReports() {
    // Must come first and without the mutex held: stopping waits for the thread, which may be in a
    // callback that needs the mutex.
    if (loop != nullptr) pw_thread_loop_stop(loop);
    // The loop stopped, nothing calls in: the proxies go with the core.
    for (auto& [id, node] : nodes) spa_hook_remove(&node->listener);
    for (auto& [id, link] : links) spa_hook_remove(&link->listener);
    if (registry != nullptr) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    if (core != nullptr) pw_core_disconnect(core);
    if (context != nullptr) pw_context_destroy(context);
    if (loop != nullptr) pw_thread_loop_destroy(loop);
}

// Ports need no binding, as the announced properties hold what is used of them; nodes and links
// are bound because their states come in info events.
void PipeWireLinkReports::global(uint32_t id, char const* type, spa_dict const* props) {
    std::lock_guard lock(mutex);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0)
        ports[id] = {uint32_t(std::strtoul(lookup(props, PW_KEY_NODE_ID), nullptr, 10)), lookup(props, PW_KEY_PORT_NAME),
                     lookup(props, PW_KEY_PORT_ALIAS)};
    else if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) bindNode(id, props);
    else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) bindLink(id, props);
}

void PipeWireLinkReports::bindNode(uint32_t id, spa_dict const* props) {
    auto node = std::make_unique<Node>();
    node->owner = this;
    node->name = lookup(props, PW_KEY_NODE_NAME);
    node->proxy = static_cast<pw_proxy*>(pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
    // Without a proxy the node is not recorded: the full names of its ports then start with the
    // colon, and it counts as not running.
    if (node->proxy == nullptr) return;
    pw_proxy_add_object_listener(node->proxy, &node->listener, &kNodeEvents, node.get());
    nodes[id] = std::move(node);
}

void PipeWireLinkReports::bindLink(uint32_t id, spa_dict const* props) {
    auto link = std::make_unique<Link>();
    link->owner = this;
    link->outPort = uint32_t(std::strtoul(lookup(props, PW_KEY_LINK_OUTPUT_PORT), nullptr, 10));
    link->inPort = uint32_t(std::strtoul(lookup(props, PW_KEY_LINK_INPUT_PORT), nullptr, 10));
    link->proxy = static_cast<pw_proxy*>(pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, 0));
    if (link->proxy == nullptr) return;
    pw_proxy_add_object_listener(link->proxy, &link->listener, &kLinkEvents, link.get());
    links[id] = std::move(link);
}

// PipeWire's libjack pauses a link as its client stops its engine and only
// then takes it away; a link taken away while it ran, both its nodes
// running, was undone by someone.
void PipeWireLinkReports::linkWent(Link const& link) {
    auto out = ports.find(link.outPort), in = ports.find(link.inPort);
    if (out == ports.end() || in == ports.end()) return;
    // An active link between two running nodes gives Undone; the same link gives PeerStopped if
    // one node has gone idle or suspended, or was already removed.
    bool const stopped =
        link.state == PW_LINK_STATE_PAUSED || !nodeRuns(out->second.node) || !nodeRuns(in->second.node);
    if (gone.size() == kGoneKept) gone.pop_front();
    gone.push_back({fullName(out->second), out->second.alias, fullName(in->second), in->second.alias,
                    stopped ? LinkEnd::PeerStopped : LinkEnd::Undone});
}

// The verdict needs the link's ports and state, so linkWent runs before the link is erased. An id
// in none of the maps falls to ports.erase, which then does nothing.
void PipeWireLinkReports::globalRemoved(uint32_t id) {
    std::lock_guard lock(mutex);
    if (auto link = links.find(id); link != links.end()) {
        linkWent(*link->second);
        spa_hook_remove(&link->second->listener);
        pw_proxy_destroy(link->second->proxy);
        links.erase(link);
    } else if (auto node = nodes.find(id); node != nodes.end()) {
        spa_hook_remove(&node->second->listener);
        pw_proxy_destroy(node->second->proxy);
        nodes.erase(node);
    } else {
        ports.erase(id);
    }
}

void PipeWireLinkReports::nodeInfo(Node& node, pw_node_info const* info) {
    std::lock_guard lock(mutex);
    // Worked out before the state is overwritten below, so that a repeated report does not wake
    // anyone again: IDLE to RUNNING wakes, RUNNING to RUNNING does not.
    bool const starts = (info->change_mask & PW_NODE_CHANGE_MASK_STATE) != 0 && info->state == PW_NODE_STATE_RUNNING &&
                        node.state != PW_NODE_STATE_RUNNING;
    if ((info->change_mask & PW_NODE_CHANGE_MASK_STATE) != 0) node.state = info->state;
    if (starts && wake != nullptr) wake(wakeArg);
    if ((info->change_mask & PW_NODE_CHANGE_MASK_PROPS) != 0 && info->props != nullptr)
        if (char const* name = spa_dict_lookup(info->props, PW_KEY_NODE_NAME)) node.name = name;
}

void PipeWireLinkReports::linkInfo(Link& link, pw_link_info const* info) {
    std::lock_guard lock(mutex);
    if ((info->change_mask & PW_LINK_CHANGE_MASK_STATE) != 0) link.state = info->state;
    if (info->output_port_id != 0) link.outPort = info->output_port_id;
    if (info->input_port_id != 0) link.inPort = info->input_port_id;
}

void PipeWireLinkReports::done(uint32_t id, int seq) {
    std::lock_guard lock(mutex);
    if (id == PW_ID_CORE && seq == syncSeq) heard = true;
}

// An error on the core itself is the connection's end.
void PipeWireLinkReports::failed(uint32_t id, int res) {
    std::lock_guard lock(mutex);
    // Other errors leave the reports in use. After -EPIPE on the core, takeLinkEnd answers Unknown
    // for good, as nothing resets `lost`.
    if (id == PW_ID_CORE && res == -EPIPE) lost = true;
}

// Joins the names the way JACK does: node "synth" and port "out_1" give "synth:out_1". If the node
// is not known, the result is ":out_1".
std::string PipeWireLinkReports::fullName(Port const& port) const {
    auto node = nodes.find(port.node);
    return (node != nodes.end() ? node->second->name : std::string()) + ":" + port.name;
}

// The pointer returned leads into the map, so it holds only while the caller keeps the mutex.
Port const* PipeWireLinkReports::portNamed(std::string const& name) const {
    for (auto const& [id, port] : ports)
        if (name == port.alias || name == fullName(port)) return &port;
    return nullptr;
}

bool PipeWireLinkReports::nodeRuns(uint32_t node) const {
    auto it = nodes.find(node);
    return it != nodes.end() && it->second->state == PW_NODE_STATE_RUNNING;
}

bool PipeWireLinkReports::runs(std::string const& port) const {
    std::lock_guard lock(mutex);
    Port const* named = portNamed(port);
    return named != nullptr && nodeRuns(named->node);
}

// Hands out a verdict once: it erases the pair's records, so a second call gives NotHeard while
// both ports are known. With PeerStopped and then Undone queued for a pair, the answer is Undone
// and both records go.
LinkEnd PipeWireLinkReports::takeLinkEnd(std::string const& ours, std::string const& peer) {
    std::lock_guard lock(mutex);
    if (!heard || lost) return LinkEnd::Unknown;
    // The latest word on the pair: undos the JACK side never asked about
    // (their peer went meanwhile) leave older ones behind.
    auto latest = std::find_if(gone.rbegin(), gone.rend(), [&](Gone const& g) { return g.joins(ours, peer); });
    if (latest != gone.rend()) {
        LinkEnd const end = latest->end;
        std::erase_if(gone, [&](Gone const& g) { return g.joins(ours, peer); });
        return end;
    }
    // Ports it does not know by those names: it will never tell.
    return portNamed(ours) != nullptr && portNamed(peer) != nullptr ? LinkEnd::NotHeard : LinkEnd::Unknown;
}

} // namespace

// Null means no connection could be set up; dropping the unique_ptr then runs the destructor,
// which releases whatever open() got.
std::unique_ptr<LinkEndReports> openPipeWireLinkReports(void (*wake)(void*), void* arg) {
    auto reports = std::make_unique<PipeWireLinkReports>(wake, arg);
    if (!reports->open()) return nullptr;
    return reports;
}
} // namespace zr
