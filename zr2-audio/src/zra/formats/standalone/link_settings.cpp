#include "zra/formats/standalone/link_settings.h"

#include "zra/formats/standalone/settings_bytes.h"
#include "zra/formats/standalone/settings_files.h"
#include "zr/file/set_aside.h"
#include "zr/file/virtual_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zra {

namespace {

void putText(std::vector<unsigned char>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void putCount(std::vector<unsigned char>& out, uint32_t count) {
    out.resize(out.size() + 4);
    putU32(out.data() + out.size() - 4, count);
}

// The text at `at`, which moves past its NUL; false when none ends there.
bool getText(const unsigned char* data, size_t size, size_t& at, std::string& text) {
    const void* end = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
    if (end == nullptr) return false;
    const size_t length = size_t(static_cast<const unsigned char*>(end) - (data + at));
    text.assign(reinterpret_cast<const char*>(data + at), length);
    at += length + 1;
    return true;
}

bool getCount(const unsigned char* data, size_t size, size_t& at, uint32_t& count) {
    if (size < 4 || at > size - 4) return false;
    count = getU32(data + at);
    at += 4;
    return true;
}

// The number of links, then each link; a link without names only where
// `emptyPorts` (a port the user left without links).
void putLinks(std::vector<unsigned char>& out, const std::vector<zr::PortLink>& links, bool emptyPorts) {
    const size_t countAt = out.size();
    putCount(out, 0);
    uint32_t count = 0;
    for (const zr::PortLink& link : links) {
        if (count == kMaxSavedLinks || link.port.empty() || (link.leftEmpty() && !emptyPorts)) continue;
        const size_t names = std::min<size_t>(link.peer.size(), 3);
        out.push_back(static_cast<unsigned char>(names));
        putText(out, link.port);
        for (size_t i = 0; i < names; ++i) putText(out, link.peer[i]);
        ++count;
    }
    putU32(out.data() + countAt, count);
}

bool getLinks(const unsigned char* data, size_t size, size_t& at, bool emptyPorts, std::vector<zr::PortLink>& out) {
    uint32_t count = 0;
    if (!getCount(data, size, at, count) || count > kMaxSavedLinks) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= size) return false;
        const unsigned names = data[at++];
        if (names > 3 || (names == 0 && !emptyPorts)) return false;
        zr::PortLink link;
        if (!getText(data, size, at, link.port)) return false;
        link.peer.resize(names);
        for (std::string& name : link.peer)
            if (!getText(data, size, at, name)) return false;
        out.push_back(std::move(link));
    }
    return true;
}

std::vector<unsigned char> header(uint32_t version) {
    std::vector<unsigned char> out(8);
    putU32(out.data(), kLinkSettingsMagic);
    putU32(out.data() + 4, version);
    return out;
}

// The version of a record of ours, or 0.
uint32_t versionOf(const unsigned char* data, size_t size) {
    if (data == nullptr || size < 8 || getU32(data) != kLinkSettingsMagic) return 0;
    return getU32(data + 4);
}

// Holds the settings folder's lock while it lives (none where the folder
// cannot be opened: the save goes ahead alone).
class FolderTurn {
public:
    explicit FolderTurn(const std::string& file) {
        const size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash ? slash : 1);
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~FolderTurn() {
        if (fd >= 0) close(fd); // lets go of the lock
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

private:
    int fd = -1;
};

// The suffix of a file set aside, numbered from the second on.
constexpr std::string_view kUnreadableSuffix = ".unreadable";

bool isRegularFile(std::string_view path) {
    return zr::VirtualFileSystem::instance().getFileInfo(path).type == zr::FileInfo::File;
}

// The clients of the file at `path`, read under the folder's lock. A
// regular file there that is not a record this version reads (a later
// version's, one cut short, one too large) is set aside under a name of
// its own, keeping every earlier one (and only once, where an earlier
// copy holds the same bytes), and `problem` says where; false only when
// such a file stays in place.
bool readLinkBook(std::string_view path, const char* firstClient, std::vector<zr::ClientLinks>& out,
                  std::string* problem) {
    std::vector<unsigned char> bytes;
    std::string found;
    if (problem != nullptr) problem->clear();
    if (readSettingsFile(path, kMaxLinkSettingsBytes, bytes, &found)) {
        if (decodeLinkBook(bytes.data(), bytes.size(), firstClient, out)) return true;
        noteUnreadableRecord(path, &found);
    }
    if (found.empty() || !isRegularFile(path)) { // nothing there, or nothing a save replaces
        if (problem != nullptr) *problem = found;
        return true;
    }
    std::string aside;
    bool before = false;
    const bool moved = zr::setFileAside(path, kUnreadableSuffix, &aside, &before);
    if (problem != nullptr)
        *problem = found + (!moved  ? "; it could not be set aside"
                            : before ? "; the same file was set aside before, as " + aside
                                     : "; set aside as " + aside);
    return moved;
}

} // namespace

std::vector<unsigned char> encodeLinkSettings(const std::vector<zr::PortLink>& links) {
    std::vector<unsigned char> out = header(kLinkSettingsVersion);
    putLinks(out, links, false);
    return out;
}

bool decodeLinkSettings(const unsigned char* data, size_t size, std::vector<zr::PortLink>& out) {
    if (versionOf(data, size) != kLinkSettingsVersion) return false;
    std::vector<zr::PortLink> links;
    size_t at = 8;
    if (!getLinks(data, size, at, false, links)) return false;
    out = std::move(links);
    return true;
}

std::vector<unsigned char> encodeLinkBook(const std::vector<zr::ClientLinks>& clients) {
    std::vector<unsigned char> out = header(kLinkBookVersion);
    std::vector<const zr::ClientLinks*> kept;
    for (const zr::ClientLinks& c : clients)
        if (!c.client.empty() && !c.links.empty() && kept.size() < kMaxSavedClients) kept.push_back(&c);
    putCount(out, uint32_t(kept.size()));
    for (const zr::ClientLinks* c : kept) {
        putText(out, c->client);
        putLinks(out, c->links, true);
    }
    return out;
}

bool decodeLinkBook(const unsigned char* data, size_t size, const char* firstClient,
                    std::vector<zr::ClientLinks>& out) {
    const uint32_t version = versionOf(data, size);
    std::vector<zr::ClientLinks> clients;
    if (version == kLinkSettingsVersion) {
        clients.push_back({firstClient != nullptr ? firstClient : "", {}});
        if (!decodeLinkSettings(data, size, clients[0].links)) return false;
    } else if (version == kLinkBookVersion) {
        size_t at = 8;
        uint32_t count = 0;
        if (!getCount(data, size, at, count) || count > kMaxSavedClients) return false;
        clients.resize(count);
        for (zr::ClientLinks& c : clients)
            if (!getText(data, size, at, c.client) || !getLinks(data, size, at, true, c.links)) return false;
    } else {
        return false;
    }
    out = std::move(clients);
    return true;
}

bool saveLinkSettingsFile(const char* pluginName, const char* firstClient, const zr::ClientLinks& own,
                          std::string* problem) {
    const qk::ImmutableString path = linkSettingsPath(pluginName);
    FolderTurn turn(path.toString());
    std::vector<zr::ClientLinks> clients;
    std::string found;
    // A file this version cannot read is never written over: it goes
    // aside first, and where it cannot, nothing is saved.
    if (!readLinkBook(path.view(), firstClient, clients, &found)) {
        if (problem != nullptr) *problem = found + "; the links were not saved";
        return false;
    }
    std::erase_if(clients, [&](const zr::ClientLinks& c) { return c.client == own.client; });
    clients.insert(clients.begin(), own);
    const std::vector<unsigned char> bytes = encodeLinkBook(clients);
    if (!writeSettingsFile(path.view(), bytes.data(), bytes.size(), problem)) return false;
    if (problem != nullptr) *problem = found;
    return true;
}

std::vector<zr::ClientLinks> loadLinkSettingsFile(const char* pluginName, const char* firstClient,
                                                  std::string* problem) {
    const qk::ImmutableString path = linkSettingsPath(pluginName);
    FolderTurn turn(path.toString());
    std::vector<zr::ClientLinks> clients;
    readLinkBook(path.view(), firstClient, clients, problem);
    return clients;
}

} // namespace zra
