/*
 * Plays the desktop portal and the file manager on a D-Bus bus, recording the calls it gets and
 * answering with values the test sets. One thread serves the bus connection; other threads
 * exchange settings and records with it through fields under a mutex, and wake it through two
 * eventfds, one to stop and one to broadcast. A second connection, the forger, sends the same
 * signals under another sender name, so a test can see whether a client checks who sent them.
 * Forgeries go first, and a round trip on the forger waits until the bus has handled them before
 * the real signal is sent.
 */
#include "fake_portal.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

namespace detached::test {

namespace {

// Declared ahead because values and arrays describe each other recursively.
std::string describeValue(DBusMessageIter& value);

// Works on any container whose items can be stepped through, which is why structs use it too.
// Strings a and b give "[a,b]", and an empty array gives "[]".
std::string describeArray(DBusMessageIter& array) {
    std::string text;
    DBusMessageIter item;
    dbus_message_iter_recurse(&array, &item);
    // libdbus reports the invalid type once the items run out; the flag only keeps a comma from
    // leading the list.
    for (bool first = true; dbus_message_iter_get_arg_type(&item) != DBUS_TYPE_INVALID; first = false) {
        text.append(first ? "" : ",").append(describeValue(item));
        dbus_message_iter_next(&item);
    }
    return "[" + text + "]";
}

// A compact text of a value: strings as they are, byte arrays as text
// without the closing zero, containers in brackets.
std::string describeValue(DBusMessageIter& value) {
    // Reads the value without advancing the iterator, so stepping on is left to the caller. Types
    // without a case, dictionary entries among them, come out as "?".
    switch (dbus_message_iter_get_arg_type(&value)) {
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_OBJECT_PATH: {
        // The pointer leads into the message; returning a std::string copies the text, so it may
        // outlive the message.
        const char* text = nullptr;
        dbus_message_iter_get_basic(&value, &text);
        return text;
    }
    case DBUS_TYPE_BOOLEAN: {
        // libdbus writes a 32-bit dbus_bool_t here, more than a C++ bool has room for.
        dbus_bool_t on = false;
        dbus_message_iter_get_basic(&value, &on);
        return on ? "true" : "false";
    }
    case DBUS_TYPE_UINT32: {
        dbus_uint32_t number = 0;
        dbus_message_iter_get_basic(&value, &number);
        return std::to_string(number);
    }
    case DBUS_TYPE_VARIANT: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&value, &inner);
        // A variant leaves no trace in the text: one that holds true reads "true".
        return describeValue(inner);
    }
    case DBUS_TYPE_ARRAY: {
        if (dbus_message_iter_get_element_type(&value) == DBUS_TYPE_BYTE) {
            DBusMessageIter bytes;
            dbus_message_iter_recurse(&value, &bytes);
            const char* data = nullptr;
            int count = 0;
            dbus_message_iter_get_fixed_array(&bytes, &data, &count);
            // Drops one closing zero at most: the five bytes of "/tmp" and its zero give four
            // characters. The count is tested first so that an empty array is not indexed at -1.
            return std::string(data, size_t(count > 0 && data[count - 1] == 0 ? count - 1 : count));
        }
        return describeArray(value);
    }
    case DBUS_TYPE_STRUCT: {
        // Swaps the outer brackets for round ones: "[a,b]" has 5 characters, the 3 from index 1
        // are "a,b", and the result is "(a,b)".
        std::string fields = describeArray(value);
        return std::string("(").append(fields, 1, fields.size() - 2).append(")");
    }
    default: return "?";
    }
}

// Builds the response code followed by a dictionary with the single entry "uris", which is there
// even when the list is empty. The caller owns the message and has to unref it.
DBusMessage* responseSignal(const std::string& path, uint32_t response, const std::vector<std::string>& uris) {
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
    DBusMessageIter out, results, entry, variant, list;
    dbus_message_iter_init_append(signal, &out);
    dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &response);
    dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
    dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    const char* key = "uris";
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &list);
    for (const std::string& uri : uris) {
        const char* text = uri.c_str();
        dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &text);
    }
    // Containers close from the innermost outwards; each close completes the value inside its
    // parent.
    dbus_message_iter_close_container(&variant, &list);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&results, &entry);
    dbus_message_iter_close_container(&out, &results);
    return signal;
}

constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";

// Carries namespace, key and the value in one variant, unlike the reply to Read, which wraps the
// value twice. The caller unrefs the message.
DBusMessage* colorSchemeSignal(uint32_t scheme) {
    DBusMessage* signal =
        dbus_message_new_signal("/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    const char* nameSpace = kAppearance;
    const char* key = kColorSchemeKey;
    dbus_message_append_args(signal, DBUS_TYPE_STRING, &nameSpace, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
    DBusMessageIter out, variant;
    // Appending resumes behind the two strings already in the message, so the variant becomes the
    // third argument.
    dbus_message_iter_init_append(signal, &out);
    dbus_message_iter_open_container(&out, DBUS_TYPE_VARIANT, "u", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &scheme);
    dbus_message_iter_close_container(&out, &variant);
    return signal;
}

// A round trip to the bus: once it returns, what the connection sent before
// is queued for its receivers.
void roundTrip(DBusConnection* connection) {
    DBusMessage* ping = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "GetId");
    // The bus handles one connection's messages in order, so a reply to this call means the
    // earlier ones have been dealt with. The wait is bounded at 5 seconds, and the reply is null
    // on an error or a timeout.
    DBusMessage* pong = dbus_connection_send_with_reply_and_block(connection, ping, 5000, nullptr);
    dbus_message_unref(ping);
    if (pong)
        dbus_message_unref(pong);
}

} // namespace

FakePortal::FakePortal(const std::string& busAddress, uint32_t response, std::vector<std::string> uris, bool answers)
    : response(response), uris(std::move(uris)), answers(answers), stopFd(eventfd(0, EFD_CLOEXEC)),
      broadcastFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    DBusError error;
    dbus_error_init(&error);
    // Private, because a shared open of the same address would hand out one connection for both
    // bus and forger, and the two need different sender names. A connection opened this way has to
    // be registered by hand before it can be used on the bus.
    bus = dbus_connection_open_private(busAddress.c_str(), &error);
    // Serving needs both names as primary owner; without queueing, a name already taken fails at
    // once instead of being granted later.
    if (bus && dbus_bus_register(bus, &error) &&
        dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        serving = dbus_bus_request_name(bus, "org.freedesktop.FileManager1", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
                  DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    // The forger owns neither well-known name, which is what sets its signals apart from the
    // portal's. Without it the portal does not serve at all.
    forger = dbus_connection_open_private(busAddress.c_str(), &error);
    if (!forger || !dbus_bus_register(forger, &error))
        serving = false;
    dbus_error_free(&error);
    // Started last, when both connections are ready; from here until the join they are used by
    // this thread alone.
    if (serving)
        thread = std::thread([this] { serve(); });
}

FakePortal::~FakePortal() {
    // An eventfd takes writes of exactly 8 bytes. The count stays readable, so the stop is seen
    // even if the thread is busy when it comes.
    uint64_t one = 1;
    ssize_t written = write(stopFd, &one, sizeof(one));
    (void)written;
    // The thread uses both connections and both eventfds, so it has to end before any of them is
    // closed.
    if (thread.joinable())
        thread.join();
    if (bus) {
        // libdbus requires a private connection to be closed before its last reference is dropped.
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
    if (forger) {
        dbus_connection_close(forger);
        dbus_connection_unref(forger);
    }
    close(stopFd);
    close(broadcastFd);
}

std::vector<std::string> FakePortal::requests() {
    // Returns a copy made under the lock, as the serving thread may append at any moment.
    std::lock_guard lock(mutex);
    return calls;
}

// Takes effect with the next file chooser call that is answered; an empty list turns forging off.
void FakePortal::forgeAnswers(std::vector<std::string> forgedUris) {
    std::lock_guard lock(mutex);
    forged = std::move(forgedUris);
}

int FakePortal::closeCount() {
    std::lock_guard lock(mutex);
    return closes;
}

// Changes what later Reads return but sends no signal; broadcastColorScheme does both.
void FakePortal::setColorScheme(uint32_t scheme) {
    std::lock_guard lock(mutex);
    colorScheme = scheme;
}

// Returns once the change is queued, possibly before any signal is out, so a test has to wait for
// the effect.
void FakePortal::broadcastColorScheme(uint32_t scheme, std::optional<uint32_t> forged) {
    {
        std::lock_guard lock(mutex);
        colorScheme = scheme;
        broadcasts.push_back({scheme, forged});
    }
    // The bus connection is the serving thread's: it sends them.
    uint64_t one = 1;
    // Written after the entry is queued, so the woken thread finds it. Writes add up in the
    // eventfd: two quick calls may cause a single wake-up, which then takes both entries.
    ssize_t written = write(broadcastFd, &one, sizeof(one));
    (void)written;
}

// Counts every Read, including those answered with an error.
int FakePortal::colorSchemeReads() {
    std::lock_guard lock(mutex);
    return reads;
}

void FakePortal::answerRead(DBusMessage* message) {
    const char* nameSpace = nullptr;
    const char* key = nullptr;
    // If the arguments are not two strings, at least one pointer stays null, and the checks below
    // turn that into the not-found error.
    dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &nameSpace, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
    std::optional<uint32_t> scheme;
    {
        std::lock_guard lock(mutex);
        ++reads;
        // Kept so that a later forged change can be addressed to this client directly.
        lastReader = dbus_message_get_sender(message);
        scheme = colorScheme;
    }
    const bool known = scheme && nameSpace && key && std::strcmp(nameSpace, kAppearance) == 0 &&
                       std::strcmp(key, kColorSchemeKey) == 0;
    DBusMessage* reply = known ? dbus_message_new_method_return(message)
                               : dbus_message_new_error(message, "org.freedesktop.portal.Error.NotFound",
                                                        "Requested setting not found");
    if (known) {
        DBusMessageIter out, outer, inner;
        dbus_message_iter_init_append(reply, &out);
        // The portal's Read method returns its value in a variant inside a variant, so a client
        // has to unwrap twice.
        dbus_message_iter_open_container(&out, DBUS_TYPE_VARIANT, "v", &outer);
        dbus_message_iter_open_container(&outer, DBUS_TYPE_VARIANT, "u", &inner);
        dbus_message_iter_append_basic(&inner, DBUS_TYPE_UINT32, &*scheme);
        dbus_message_iter_close_container(&outer, &inner);
        dbus_message_iter_close_container(&out, &outer);
    }
    dbus_connection_send(bus, reply, nullptr);
    // The connection holds its own reference to a queued message, so this one can be dropped at
    // once.
    dbus_message_unref(reply);
}

void FakePortal::sendBroadcasts() {
    uint64_t count = 0;
    // Resets the counter, or poll would return at once forever. It comes before the swap: a change
    // queued between the two is taken now and costs one empty wake-up, while in the other order
    // its wake-up would be lost and the change left lying.
    ssize_t taken = read(broadcastFd, &count, sizeof(count));
    (void)taken;
    std::vector<Broadcast> pending;
    std::string reader;
    {
        std::lock_guard lock(mutex);
        pending.swap(broadcasts);
        // Empty until a Read has come, so a change with a forged value belongs after the client's
        // first Read.
        reader = lastReader;
    }
    for (const Broadcast& broadcast : pending) {
        // Tests for presence, not value, so 0 can be forged as well.
        if (broadcast.forged) {
            // No destination makes the signal a broadcast, which reaches clients by their match
            // rules; the second goes to the reader alone, whatever rules it has.
            for (const char* destination : {static_cast<const char*>(nullptr), reader.c_str()}) {
                DBusMessage* forgery = colorSchemeSignal(*broadcast.forged);
                dbus_message_set_destination(forgery, destination);
                dbus_connection_send(forger, forgery, nullptr);
                dbus_message_unref(forgery);
            }
            // The bus promises no order between two connections, so the forgeries have to be
            // through before the real signal leaves on the other one.
            roundTrip(forger);
        }
        DBusMessage* signal = colorSchemeSignal(broadcast.scheme);
        dbus_connection_send(bus, signal, nullptr);
        dbus_message_unref(signal);
    }
}

void FakePortal::serve() {
    int busFd = -1;
    dbus_connection_get_unix_fd(bus, &busFd);
    for (;;) {
        dbus_connection_read_write(bus, 0);
        // Emptied completely before the poll below: messages libdbus has already read no longer
        // show on the socket and would wait there unseen.
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            handle(message);
            dbus_message_unref(message);
        }
        // The poll has no time limit, so replies must be written out before it.
        dbus_connection_flush(bus);
        pollfd fds[3] = {{busFd, POLLIN, 0}, {stopFd, POLLIN, 0}, {broadcastFd, POLLIN, 0}};
        // A stop wins over a broadcast that is pending at the same time, which then goes unsent.
        if (::poll(fds, 3, -1) < 0 || (fds[1].revents & POLLIN) || !dbus_connection_get_is_connected(bus))
            return;
        if (fds[2].revents & POLLIN) {
            sendBroadcasts();
            dbus_connection_flush(bus);
        }
    }
}

void FakePortal::handle(DBusMessage* message) {
    if (dbus_message_is_method_call(message, "org.freedesktop.portal.Request", "Close")) {
        std::lock_guard lock(mutex);
        ++closes;
        // Close is counted but gets no reply.
        return;
    }
    if (dbus_message_is_method_call(message, "org.freedesktop.portal.Settings", "Read")) {
        answerRead(message);
        return;
    }
    if (dbus_message_is_method_call(message, "org.freedesktop.FileManager1", "ShowItems")) {
        DBusMessageIter args;
        dbus_message_iter_init(message, &args);
        {
            std::lock_guard lock(mutex);
            calls.push_back("ShowItems " + describeValue(args));
        }
        DBusMessage* reply = dbus_message_new_method_return(message);
        dbus_connection_send(bus, reply, nullptr);
        dbus_message_unref(reply);
        return;
    }
    const char* member = dbus_message_get_member(message);
    // Signals, replies and calls to other interfaces end here unanswered; member is used only past
    // this check.
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL ||
        !dbus_message_has_interface(message, "org.freedesktop.portal.FileChooser"))
        return;
    DBusMessageIter args;
    dbus_message_iter_init(message, &args);
    // The record is the method, the title and the options in the order they came: OpenFile titled
    // Pick with multiple set gives "OpenFile Pick multiple=true".
    std::string line = member;
    std::string token;
    dbus_message_iter_next(&args);  // the parent window
    line.append(" ").append(describeValue(args));
    dbus_message_iter_next(&args);
    DBusMessageIter options;
    dbus_message_iter_recurse(&args, &options);
    for (; dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&options)) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&options, &entry);
        std::string key = describeValue(entry);
        dbus_message_iter_next(&entry);
        std::string value = describeValue(entry);
        // The token goes into the request path and stays out of the record, so the recorded text
        // does not vary with it.
        if (key == "handle_token")
            token = value;
        else
            line += " " + key + "=" + value;
    }
    {
        std::lock_guard lock(mutex);
        calls.push_back(line);
    }
    // The call has to bring a token, as an object path can't end in a slash. The part before it is
    // fixed and not made from the caller's name, so a client has to take the path from the reply.
    std::string path = "/org/freedesktop/portal/desktop/request/test/" + token;
    const char* pathPointer = path.c_str();
    DBusMessage* reply = dbus_message_new_method_return(message);
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &pathPointer, DBUS_TYPE_INVALID);
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
    // The caller then holds a request path on which no Response comes.
    if (!answers)
        return;

    std::vector<std::string> forgedUris;
    {
        std::lock_guard lock(mutex);
        // Copied so that the lock is not held during the round trip, which would stall a test
        // calling in meanwhile.
        forgedUris = forged;
    }
    if (!forgedUris.empty()) {
        // Sent on the true request path with response 0, once as a broadcast and once to the
        // caller alone, so the sender is what gives a forgery away.
        for (const char* destination : {static_cast<const char*>(nullptr), dbus_message_get_sender(message)}) {
            DBusMessage* forgery = responseSignal(path, 0, forgedUris);
            dbus_message_set_destination(forgery, destination);
            dbus_connection_send(forger, forgery, nullptr);
            dbus_message_unref(forgery);
        }
        // Once the round trip returns, the forgeries are queued for the
        // caller ahead of the real answer.
        roundTrip(forger);
    }
    DBusMessage* signal = responseSignal(path, response, uris);
    dbus_connection_send(bus, signal, nullptr);
    dbus_message_unref(signal);
}

} // namespace detached::test
