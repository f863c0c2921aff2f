#pragma once

#include "zr/graphics/font/font_spec.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _FcConfig FcConfig;

namespace zr {

// One face file found by fontconfig.
struct FontFileRef {
    std::string path;
    int index = 0;
    std::string family;
    bool empty() const { return path.empty(); }
    bool operator==(const FontFileRef& o) const { return path == o.path && index == o.index; }
};

// Font discovery and matching through fontconfig. A family request is only
// answered by a face of that very family (fontconfig would otherwise
// substitute another one); a codepoint request gives the best face that
// covers it. Used on the UI thread, except where a function says otherwise.
class FontconfigMatcher {
public:
    // The configuration all matching uses: the one installed by
    // setConfiguration, else the system's (loaded on first use).
    static FcConfig* configuration();
    // The same with a reference held for the caller, who drops it with
    // FcConfigDestroy; for worker threads, which may outlive a switch of
    // configuration.
    static FcConfig* acquireConfiguration();
    // Installs a configuration (the matcher takes a reference; null goes
    // back to the system's). Tests install one built from named font files.
    static void setConfiguration(FcConfig* config);
    // A configuration holding exactly the given font files and, when given,
    // extra fontconfig XML (aliases); the caller owns the result.
    static FcConfig* createConfiguration(const std::vector<std::string>& files, std::string_view xml = {});

    static FontFileRef matchFamily(std::string_view family, const FaceSpec& spec);
    // The first face in fontconfig's fallback order for family that covers cp;
    // family "emoji" asks for colour emoji first.
    static FontFileRef matchCodepoint(std::string_view family, uint32_t cp);
    // Drops the configuration in use (the system's is loaded again on next
    // use); with `finish` also every structure fontconfig made, for a module
    // that brought fontconfig with it and leaves. No other thread may match
    // meanwhile.
    static void releaseConfiguration(bool finish);
    // When the system's configuration is in use and its font set changed on
    // disk, loads it afresh and answers true.
    static bool refreshIfChanged();
    // The family fontconfig gives a generic name, empty when none.
    static std::string genericFamily(std::string_view generic);
};

// True for code points shown as emoji by default (Unicode Emoji_Presentation).
bool hasEmojiPresentation(uint32_t cp);

} // namespace zr
