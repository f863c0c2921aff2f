#include "zra/formats/standalone/link_settings.h"

#include "zra/formats/standalone/settings_bytes.h"
#include "zra/formats/standalone/settings_files.h"

#include <algorithm>
#include <cstring>

namespace zra {

namespace {

void putText(std::vector<unsigned char>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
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

} // namespace

std::vector<unsigned char> encodeLinkSettings(const std::vector<zr::PortLink>& links) {
    std::vector<unsigned char> out(12);
    putU32(out.data(), kLinkSettingsMagic);
    putU32(out.data() + 4, kLinkSettingsVersion);
    uint32_t count = 0;
    for (const zr::PortLink& link : links) {
        if (count == kMaxSavedLinks || link.port.empty() || link.peer.empty()) continue;
        const size_t names = std::min<size_t>(link.peer.size(), 3);
        out.push_back(static_cast<unsigned char>(names));
        putText(out, link.port);
        for (size_t i = 0; i < names; ++i) putText(out, link.peer[i]);
        ++count;
    }
    putU32(out.data() + 8, count);
    return out;
}

bool decodeLinkSettings(const unsigned char* data, size_t size, std::vector<zr::PortLink>& out) {
    if (data == nullptr || size < 12) return false;
    if (getU32(data) != kLinkSettingsMagic || getU32(data + 4) != kLinkSettingsVersion) return false;
    const uint32_t count = getU32(data + 8);
    if (count > kMaxSavedLinks) return false;
    std::vector<zr::PortLink> links;
    size_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (at >= size) return false;
        const unsigned names = data[at++];
        if (names < 1 || names > 3) return false;
        zr::PortLink link;
        if (!getText(data, size, at, link.port)) return false;
        link.peer.resize(names);
        for (std::string& name : link.peer)
            if (!getText(data, size, at, name)) return false;
        links.push_back(std::move(link));
    }
    out = std::move(links);
    return true;
}

bool saveLinkSettingsFile(const char* pluginName, const std::vector<zr::PortLink>& links, std::string* problem) {
    const std::vector<unsigned char> bytes = encodeLinkSettings(links);
    return writeSettingsFile(linkSettingsPath(pluginName).view(), bytes.data(), bytes.size(), problem);
}

std::vector<zr::PortLink> loadLinkSettingsFile(const char* pluginName, std::string* problem) {
    const qk::ImmutableString path = linkSettingsPath(pluginName);
    std::vector<unsigned char> bytes;
    std::vector<zr::PortLink> links;
    if (!readSettingsFile(path.view(), kMaxLinkSettingsBytes, bytes, problem)) return links;
    if (!decodeLinkSettings(bytes.data(), bytes.size(), links)) noteUnreadableRecord(path.view(), problem);
    return links;
}

} // namespace zra
