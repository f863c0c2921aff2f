#pragma once

#include "qk/container/signal.h"
#include "qk/string/immutable_string.h"
#include "zr/graphics/font/font_family.h"
#include "zr/graphics/font/font_spec.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zr {

struct PlatformFontListData {
    struct FaceDescriptor {
        qk::ImmutableString path;
        qk::ImmutableString postScriptName;
        qk::ImmutableString familyName;
        qk::ImmutableString styleName;
        FaceProperties properties;
        MonospaceClass monospace = MonospaceClass::Proportional;
        int32_t faceIndex = 0;

        // Names empty in the filter match anything; properties by specialization.
        bool matchesFilter(const FaceDescriptor& filter) const;
    };
    struct FamilyDescriptor {
        qk::ImmutableString name;
        MonospaceClass monospace = MonospaceClass::Proportional;
    };

    std::vector<FaceDescriptor> faces;
    std::vector<FamilyDescriptor> families;
};

// The catalogue of installed fonts: faces and families, their monospace
// classes, kept current when the system's fonts change. Its members are
// used on the UI thread; enumeration and measurement run on the worker pool.
// Nothing fetches until the application asks.
class PlatformFontList {
public:
    enum FetchState : uint32_t { NotFetched = 0, Fetching = 1, FetchedNoFaces = 2, FetchedWithFaces = 3 };
    using Cancel = std::atomic<bool>;
    using Faces = std::vector<PlatformFontListData::FaceDescriptor>;
    using Families = std::vector<PlatformFontListData::FamilyDescriptor>;

    PlatformFontList() = default;
    ~PlatformFontList();
    PlatformFontList(const PlatformFontList&) = delete;
    PlatformFontList& operator=(const PlatformFontList&) = delete;

    void fetchFacesSync();
    void fetchFacesAsync();
    void fetchFamiliesSync();
    void fetchFamiliesAsync();
    void fetchDone(PlatformFontListData result);
    static void sortAndExtractFamilies(PlatformFontListData& data);
    void scheduleQuasiMonoScan();
    void measureQuasiMonoAsync();
    void measureQuasiMonoAsync(const Families& families);
    void ensureQuasiMonoScanned();
    void applyQuasiMonoResults(const std::vector<qk::ImmutableString>& names);
    void onSystemFontsChanged();
    // Merges a fresh enumeration into the list: removed families go with
    // their faces, added ones are appended and registered.
    void mergeSystemChange(PlatformFontListData fresh);

    // The platform's side, implemented over fontconfig and FreeType.
    static void platformInitialize();
    static void platformFinalize();
    static Faces platformFetchFaceDescriptors(const Cancel& cancel);
    static Families platformFetchFamilyDescriptors(const Cancel& cancel);
    static std::vector<qk::ImmutableString> platformMeasureQuasiMono(const Families& families,
                                                                     const Cancel& cancel);
    static PlatformFontListData::FaceDescriptor platformSubstituteFace(std::string_view postScriptName,
                                                                       std::string_view text);

    qk::Signal<> onListChanging;
    qk::Signal<> onListChanged;
    PlatformFontListData data;
    FetchState state = NotFetched;
    bool platformInitialized = false;
    uint32_t quasiMonoTimerId = 0;
    bool quasiMonoScanned = false;

private:
    // Continuations of worker tasks hold this weakly: a list destroyed
    // meanwhile is left alone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    bool beginFetch();
    // A continuation that runs only while this list exists.
    template <typename T, typename F> auto whileAlive(F f) {
        return [weak = std::weak_ptr<int>(alive), f = std::move(f)](T value) {
            if (!weak.expired()) f(std::move(value));
        };
    }
    void fetchAsync(bool faces);
};

// Unsigned bytes, then the shorter name first; no case folding.
bool fontNameLess(const qk::ImmutableString& a, const qk::ImmutableString& b);

} // namespace zr
