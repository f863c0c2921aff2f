/*
 * Shows the desktop's file dialog through the portal over the session bus and blocks the calling
 * thread until the user answers or cancelFd turns readable. runPortalFileChooser first finds the
 * portal's unique bus name, then adds a match rule for its Response signals, and only then sends
 * the request that makeRequest builds. The portal's reply carries just the object path of a
 * request; the user's choice comes later as a signal on that path, which waitForResponse picks out
 * and parsePortalResponse turns into paths. The unique name found at the start ties these steps
 * together: the rule, the reply and the signal are all held against it. Failures before the wait
 * come back as Unavailable, later ones as Cancelled.
 */
#include "detached/linux/portal_file_chooser.h"

#include <dbus/dbus.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "detached/linux/dbus_session.h"
#include "detached/linux/uri_list.h"

namespace detached {

namespace {

constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
// Used for the match rule, for the check on arriving signals and for the Close call, so the three
// cannot drift apart.
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
// The portal answers the call itself at once; only the user takes long.
constexpr int kCallTimeoutMs = 5000;

// Writes the options dictionary (a{sv}) that ends both portal calls. The array is open for as long
// as the object lives, so nothing else may be appended to the message's own iterator meanwhile,
// and that iterator must outlive this object, which keeps a reference to it.
class Options {
public:
    explicit Options(DBusMessageIter& args) : parent(args) {
        dbus_message_iter_open_container(&parent, DBUS_TYPE_ARRAY, "{sv}", &dict);
    }
    // Closing the array is what completes the message's arguments, so the object has to be gone
    // before the message is sent.
    ~Options() { dbus_message_iter_close_container(&parent, &dict); }

    void addString(const char* key, const char* value) {
        DBusMessageIter entry, variant;
        open(key, "s", entry, variant);
        // libdbus takes the address of the value, for a string the address of the pointer, and
        // copies the characters into the message. The caller's string may therefore be a
        // temporary.
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
        close(entry, variant);
    }
    void addBool(const char* key, bool on) {
        DBusMessageIter entry, variant;
        // A D-Bus boolean is read through a dbus_bool_t, which is 32 bits wide; the address of a
        // C++ bool would have libdbus read past it.
        dbus_bool_t value = on;
        open(key, "b", entry, variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
        close(entry, variant);
    }
    // A path as the portal wants it: bytes with a closing zero.
    void addPath(const char* key, const std::string& path) {
        DBusMessageIter entry, variant, bytes;
        open(key, "ay", entry, variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &bytes);
        const char* data = path.c_str();
        // The count takes in the closing zero that c_str() guarantees: "/tmp" goes out as 5 bytes.
        // An array of bytes, unlike a D-Bus string, need not be valid UTF-8, so any file name
        // fits.
        dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(path.size() + 1));
        dbus_message_iter_close_container(&variant, &bytes);
        close(entry, variant);
    }
    // Each filter becomes a name with a list of (kind, pattern) pairs: "Images" with png and jpg
    // is sent as ("Images", [(0, "*.png"), (0, "*.jpg")]).
    void addFilters(const std::vector<zr::platform::FileDialogFilter>& filters) {
        DBusMessageIter entry, variant, list;
        open("filters", "a(sa(us))", entry, variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(sa(us))", &list);
        for (const zr::platform::FileDialogFilter& filter : filters)
            appendFilter(list, filter);
        dbus_message_iter_close_container(&variant, &list);
        close(entry, variant);
    }

private:
    // Starts one key and variant pair and leaves both iterators open for the caller to write the
    // value. The signature must be that of the value exactly, as libdbus checks what is appended
    // against it. A dict entry takes no signature of its own, hence the null.
    void open(const char* key, const char* signature, DBusMessageIter& entry, DBusMessageIter& variant) {
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    }
    // Containers close in the reverse order of opening, the variant before its entry; the
    // dictionary can take the next option only after both.
    void close(DBusMessageIter& entry, DBusMessageIter& variant) {
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&dict, &entry);
    }
    static void appendFilter(DBusMessageIter& list, const zr::platform::FileDialogFilter& filter) {
        std::string name = filter.name.empty() ? std::string("Files") : filter.name.toString();
        const char* namePointer = name.c_str();
        DBusMessageIter item, patterns;
        dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &item);
        dbus_message_iter_append_basic(&item, DBUS_TYPE_STRING, &namePointer);
        dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "(us)", &patterns);
        for (const qk::ImmutableString& extension : filter.extensions) {
            // Kind 0 is a glob pattern.
            dbus_uint32_t globKind = 0;
            // Extensions are expected without their dot: "png" gives "*.png", while ".png" would
            // give "*..png".
            std::string glob = "*." + extension.toString();
            const char* globPointer = glob.c_str();
            DBusMessageIter pattern;
            dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &pattern);
            dbus_message_iter_append_basic(&pattern, DBUS_TYPE_UINT32, &globKind);
            dbus_message_iter_append_basic(&pattern, DBUS_TYPE_STRING, &globPointer);
            dbus_message_iter_close_container(&patterns, &pattern);
        }
        dbus_message_iter_close_container(&item, &patterns);
        dbus_message_iter_close_container(&list, &item);
    }

    DBusMessageIter& parent;
    DBusMessageIter dict;
};

const char* defaultTitle(zr::platform::FileDialogKind kind) {
    switch (kind) {
    case zr::platform::FileDialogKind::OpenFiles: return "Open Files";
    case zr::platform::FileDialogKind::SaveFile: return "Save File";
    case zr::platform::FileDialogKind::ChooseFolder: return "Choose Folder";
    default: return "Open File";
    }
}

// Builds the call without sending it; the caller owns the message, null when libdbus is out of
// memory. There are two portal methods for the four kinds: saving has its own, and choosing a
// folder is an OpenFile call with "directory" set.
DBusMessage* makeRequest(const zr::platform::FileDialogParams& params, const std::string& token) {
    bool save = params.kind == zr::platform::FileDialogKind::SaveFile;
    DBusMessage* call =
        dbus_message_new_method_call(kPortalName, kPortalPath, kChooserInterface, save ? "SaveFile" : "OpenFile");
    if (!call)
        return nullptr;
    std::string title = params.title.empty() ? defaultTitle(params.kind) : params.title.toString();
    const char* parentWindow = "";
    const char* titlePointer = title.c_str();
    DBusMessageIter args;
    dbus_message_iter_init_append(call, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parentWindow);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &titlePointer);
    // Declared after args and thus destroyed before it, on return, which closes the dictionary by
    // the time the caller has the message.
    Options options(args);
    options.addString("handle_token", token.c_str());
    options.addBool("modal", true);
    if (params.kind == zr::platform::FileDialogKind::OpenFiles)
        options.addBool("multiple", true);
    if (params.kind == zr::platform::FileDialogKind::ChooseFolder)
        options.addBool("directory", true);
    // Filters choose among files, so a folder request goes without them even when the caller gave
    // some.
    if (params.kind != zr::platform::FileDialogKind::ChooseFolder && !params.filters.empty())
        options.addFilters(params.filters);
    if (!params.folder.empty())
        options.addPath("current_folder", params.folder.toString());
    if (save && !params.fileName.empty())
        options.addString("current_name", params.fileName.toString().c_str());
    return call;
}

// The object path of the request the portal made, or empty when the reply does not start with one.
// The path is copied because libdbus hands out a pointer into the reply.
std::string replyHandle(DBusMessage* reply) {
    const char* path = nullptr;
    DBusError error;
    dbus_error_init(&error);
    std::string handle;
    if (dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID) && path)
        handle = path;
    dbus_error_free(&error);
    return handle;
}

// Asks the portal to take the dialog down, without waiting for word that it did.
void closeRequest(DBusConnection* bus, const std::string& handle) {
    DBusMessage* call = dbus_message_new_method_call(kPortalName, handle.c_str(), kRequestInterface, "Close");
    if (!call)
        return;
    dbus_message_set_no_reply(call, TRUE);
    dbus_connection_send(bus, call, nullptr);
    // Sending only queues the message. The wait ends right after this, so no later pass of its
    // loop would write it out.
    dbus_connection_flush(bus);
    dbus_message_unref(call);
}

// A method call to the bus itself with one string argument; its reply or null.
DBusMessage* askBus(DBusConnection* bus, const char* method, const char* name, bool withFlags) {
    OwnedMessage call{dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              method)};
    if (!call.message)
        return nullptr;
    dbus_uint32_t noFlags = 0;
    if (withFlags)
        dbus_message_append_args(call.message, DBUS_TYPE_STRING, &name, DBUS_TYPE_UINT32, &noFlags, DBUS_TYPE_INVALID);
    else
        dbus_message_append_args(call.message, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    // Whatever goes wrong, an error reply and a timeout included, shows as a null reply; the
    // error's text is dropped.
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call.message, kCallTimeoutMs, &error);
    dbus_error_free(&error);
    return reply;
}

// The unique bus name of the process serving the portal (started first when
// the bus can start it), or empty when nobody serves it.
std::string portalOwner(DBusConnection* bus) {
    // The outcome of the start is not looked at: the service may be running already or be
    // impossible to start, and the owner query that follows settles both cases.
    OwnedMessage started{askBus(bus, "StartServiceByName", kPortalName, true)};
    OwnedMessage reply{askBus(bus, "GetNameOwner", kPortalName, false)};
    const char* owner = nullptr;
    if (!reply.message || !dbus_message_get_args(reply.message, nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID) ||
        !owner)
        return {};
    // The name points into the reply, so it is copied into the returned string before the reply is
    // let go.
    return owner;
}

// A handle token nobody else can guess: the request's object path is made
// from it.
std::string randomToken() {
    std::random_device source;
    std::string token = "zr";
    const char* digits = "0123456789abcdef";
    // Four 32-bit numbers of eight hex digits each, lowest digit first (0x1234abcd adds
    // "dcba4321"), make 34 characters with the prefix. Letters and digits are all an object path
    // element may hold besides the underscore, so other characters would spoil the request's path.
    for (int i = 0; i < 4; ++i)
        for (uint32_t bits = source(), n = 0; n < 8; ++n, bits >>= 4)
            token += digits[bits & 15];
    return token;
}

// Lets through the Response signals the portal sends, and no one else's.
// Their paths are checked on arrival: older portals choose the request's
// path themselves and only say which in the reply, which may come after
// the answer.
void listenForResponses(DBusConnection* bus, const std::string& portal) {
    std::string rule = "type='signal',sender='" + portal + "',interface='" + kRequestInterface + "',member='Response'";
    DBusError error;
    dbus_error_init(&error);
    // Given an error to fill, libdbus waits here for the bus to answer, so the rule is in place
    // before the request goes out. With a null error it would merely queue the rule.
    dbus_bus_add_match(bus, rule.c_str(), &error);
    dbus_error_free(&error);
}

// Waits for the Response signal of the request object sent by the portal
// itself; Cancelled when the bus goes away or the wait is cancelled. Any
// client may send a signal to us directly, whatever the match rules say.
PortalAnswer waitForResponse(DBusConnection* bus, const std::string& portal, const std::string& handle,
                             int cancelFd) {
    int busFd = -1;
    dbus_connection_get_unix_fd(bus, &busFd);
    PortalAnswer cancelled{PortalOutcome::Cancelled, {}};
    for (;;) {
        // Reads what has arrived without blocking. The queue is emptied before the poll below,
        // since a signal that came in while the call awaited its reply already sits there and
        // would not make the descriptor readable again.
        dbus_connection_read_write(bus, 0);
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            OwnedMessage owned{message};
            const char* path = dbus_message_get_path(message);
            const char* sender = dbus_message_get_sender(message);
            if (dbus_message_is_signal(message, kRequestInterface, "Response") && path && handle == path &&
                sender && portal == sender)
                return parsePortalResponse(message);
        }
        // Checked after the queue is emptied, so an answer received just before the bus went away
        // still counts.
        if (!dbus_connection_get_is_connected(bus))
            return cancelled;
        // Built anew each round, so that after an interrupted poll no old cancel flag is seen. The
        // poll has no time limit because the user may take as long as they like; it skips a
        // negative descriptor, so with a cancelFd below 0 only the bus can end the wait.
        pollfd fds[2] = {{busFd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return cancelled;
        // Cancelling wins over bus data that woke the same poll, as that data is not read until
        // the next round.
        if (fds[1].revents & POLLIN) {
            closeRequest(bus, handle);
            return cancelled;
        }
    }
}

// Every string of an "as" variant that names a local file, in order.
std::vector<std::string> pathsOfUris(DBusMessageIter& variant) {
    // A variant holding anything but an array of strings gives an empty list; the element type is
    // checked here, before going into the array.
    std::vector<std::string> paths;
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&variant) != DBUS_TYPE_STRING)
        return paths;
    DBusMessageIter uris;
    dbus_message_iter_recurse(&variant, &uris);
    for (; dbus_message_iter_get_arg_type(&uris) == DBUS_TYPE_STRING; dbus_message_iter_next(&uris)) {
        const char* uri = nullptr;
        dbus_message_iter_get_basic(&uris, &uri);
        std::string_view text = uri ? uri : "";
        // One URI a time, so that a line break inside one cannot make two.
        if (text.find_first_of("\r\n") != std::string_view::npos)
            continue;
        std::string path;
        if (pathOfFileUri(text, path))
            paths.push_back(std::move(path));
    }
    return paths;
}

} // namespace

// Walks (response, results) with a type check ahead of every read, because reading a value as the
// wrong type is a programming error to libdbus. A null signal, a missing results array or any
// response but 0 comes out as Cancelled.
PortalAnswer parsePortalResponse(DBusMessage* signal) {
    PortalAnswer answer{PortalOutcome::Cancelled, {}};
    DBusMessageIter args;
    if (!signal || !dbus_message_iter_init(signal, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return answer;
    dbus_uint32_t response = 1;
    dbus_message_iter_get_basic(&args, &response);
    if (response != 0 || !dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return answer;
    // Set before the results are read: an accepted answer can have no paths, when "uris" is absent
    // or names no local file, and callers must expect that.
    answer.outcome = PortalOutcome::Accepted;
    DBusMessageIter results;
    dbus_message_iter_recurse(&args, &results);
    for (; dbus_message_iter_get_arg_type(&results) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&results)) {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&results, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
            continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        // Other results are passed over. The step from key to value happens within this condition,
        // so the variant is looked at only for "uris".
        if (!key || std::strcmp(key, "uris") != 0 || !dbus_message_iter_next(&entry) ||
            dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            continue;
        dbus_message_iter_recurse(&entry, &value);
        answer.paths = pathsOfUris(value);
    }
    return answer;
}

PortalAnswer runPortalFileChooser(const zr::platform::FileDialogParams& params, int cancelFd) {
    PortalAnswer unavailable;
    SessionConnection connection;
    if (!connection.bus)
        return unavailable;
    std::string portal = portalOwner(connection.bus);
    if (portal.empty())
        return unavailable;
    // Listen before asking, so that a quick answer cannot be missed.
    listenForResponses(connection.bus, portal);
    OwnedMessage call{makeRequest(params, randomToken())};
    if (!call.message)
        return unavailable;
    DBusError error;
    dbus_error_init(&error);
    OwnedMessage reply{dbus_connection_send_with_reply_and_block(connection.bus, call.message, kCallTimeoutMs, &error)};
    dbus_error_free(&error);
    const char* replier = reply.message ? dbus_message_get_sender(reply.message) : nullptr;
    // The call went to the well-known name, which may have changed hands since its owner was
    // looked up. The match rule admits signals of the earlier owner alone, so waiting on a request
    // made by another process could go on without end.
    if (!replier || portal != replier)
        return unavailable;
    std::string handle = replyHandle(reply.message);
    if (handle.empty())
        return unavailable;
    return waitForResponse(connection.bus, portal, handle, cancelFd);
}

} // namespace detached
