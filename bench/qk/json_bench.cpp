// The JSON reader against RapidJSON's in-situ parser. Prints one
// "ratio NAME = X.XX" line per comparison (our documents per second divided
// by the peer's).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ratio_reporter.h"
#include "qk/string/json.h"

namespace {

// A preset-library-like document: an array of objects with names, numbers,
// flags, escaped text and small arrays of floats.
const std::string& document() {
    // The text is built once, on the first call, and the returned reference stays valid until the
    // program ends. Callers fetch it before their timed loop, so building it is not measured.
    static const std::string text = [] {
        std::string s = "{\"version\": 3, \"presets\": [";
        for (int i = 0; i < 400; ++i) {
            char item[512];
            snprintf(item, sizeof item,
                     "%s{\"name\": \"Preset %d \\u00e9\\n\", \"id\": %d, \"gain\": %.6f, \"bypass\": %s, "
                     "\"tags\": [\"a\", \"b\"], \"curve\": [0.1, 0.25, %.4f, 0.75, 1.0e0]}",
                     i ? ", " : "", i, i * 7, i * 0.001953125, i % 2 ? "true" : "false", i / 400.0);
            s += item;
        }
        // This member follows all the presets, so a lookup of it has to get past the whole array.
        s += "], \"last\": \"end\"}";
        return s;
    }();
    return text;
}

// Both readers walk the document as a loader that knows its layout would:
// the root's members, every preset's members, every element of the arrays.
double valueOurs(const qk::JsonValue& v, char* scratch) {
    // Each kind yields a number that goes into the sum, which gives the walk a result the compiler
    // must keep. Kinds without a case, such as objects, count as 0, as they do in valueRapid.
    switch (v.kind) {
    case qk::JsonValue::kNumber: return qk::Json::toNumber(v, 0);
    case qk::JsonValue::kBool: return qk::Json::toBool(v, false) ? 1 : 0;
    // The 256 is the size callers must provide in scratch. Nested calls can share the buffer
    // because its contents are not read after this call.
    case qk::JsonValue::kString: return qk::Json::toString(v, scratch, 256);
    case qk::JsonValue::kArray: {
        double sum = 0;
        qk::JsonValue e;
        // e is both the current element and the position to continue from, so it has to be handed
        // back to nextElement unchanged. When there is no first element the sum stays 0.
        for (bool more = qk::Json::firstElement(v, e); more; more = qk::Json::nextElement(v, e))
            sum += valueOurs(e, scratch);
        return sum;
    }
    default: return 0;
    }
}

double walkOurs(const qk::JsonValue& root, char* scratch) {
    double sum = qk::Json::toNumber(qk::Json::member(root, "version"), 0);
    sum += qk::Json::toString(qk::Json::member(root, "last"), scratch, 256);
    const qk::JsonValue presets = qk::Json::member(root, "presets");
    qk::JsonValue preset;
    for (bool more = qk::Json::firstElement(presets, preset); more; more = qk::Json::nextElement(presets, preset))
        for (const char* key : {"name", "id", "gain", "bypass", "tags", "curve"})
            sum += valueOurs(qk::Json::member(preset, key), scratch);
    return sum;
}

double valueRapid(const rapidjson::Value& v) {
    if (v.IsNumber()) return v.GetDouble();
    if (v.IsBool()) return v.GetBool() ? 1 : 0;
    // The length is the decoded one: "Preset 256 " is 11 bytes, the accented letter two in UTF-8
    // and the newline one, which makes 14.
    if (v.IsString()) return v.GetStringLength();
    double sum = 0;
    if (v.IsArray())
        for (const auto& e : v.GetArray()) sum += valueRapid(e);
    return sum;
}

double walkRapid(const rapidjson::Value& root) {
    // operator[] requires the member to exist, so document() must keep "version", "last" and
    // "presets". The preset members go through FindMember instead, which reports a missing name as
    // MemberEnd.
    double sum = root["version"].GetDouble();
    sum += root["last"].GetStringLength();
    for (const auto& preset : root["presets"].GetArray())
        for (const char* key : {"name", "id", "gain", "bypass", "tags", "curve"}) {
            auto it = preset.FindMember(key);
            if (it != preset.MemberEnd()) sum += valueRapid(it->value);
        }
    return sum;
}

// In-situ parsing rewrites its input, so each pass parses a fresh copy;
// `buffer` holds the text and its terminator.
void parseRapidInsitu(rapidjson::Document& doc, std::vector<char>& buffer, const std::string& text) {
    // The extra byte is the terminator, at which ParseInsitu stops. The buffer must hold
    // text.size() + 1 bytes and outlive the use of doc, whose strings point into it.
    memcpy(buffer.data(), text.c_str(), text.size() + 1);
    doc.ParseInsitu(buffer.data());
}

// 4096 numbers in one flat array, as a stored curve would be.
std::string floatArrayText() {
    std::string text = "[";
    // std::to_string writes six decimals, so the elements run from 0.000000 and 0.370000 up to
    // 1515.150000.
    for (int i = 0; i < 4096; ++i) text += (i ? ", " : "") + std::to_string(i * 0.37);
    text += "]";
    return text;
}

void WalkAllOurs(benchmark::State& state) {
    const std::string& text = document();
    char scratch[256];
    for (auto _ : state) {
        // The text goes in as it is, with no copy per pass. The copy that in-situ parsing needs is
        // part of the peer's measured time.
        const qk::JsonValue root = qk::Json::parse(text.data(), text.size());
        benchmark::DoNotOptimize(walkOurs(root, scratch));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void WalkAllRapid(benchmark::State& state) {
    const std::string& text = document();
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state) {
        // A new document for each pass is destroyed before the buffer is overwritten, so no
        // strings are left pointing at changed text. Its construction and destruction are timed as
        // well.
        rapidjson::Document doc;
        parseRapidInsitu(doc, buffer, text);
        benchmark::DoNotOptimize(walkRapid(doc));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void LookupOurs(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        const qk::JsonValue root = qk::Json::parse(text.data(), text.size());
        benchmark::DoNotOptimize(qk::Json::toNumber(qk::Json::member(root, "version"), 0));
        benchmark::DoNotOptimize(qk::Json::stringEquals(qk::Json::member(root, "last"), "end"));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void LookupRapid(benchmark::State& state) {
    const std::string& text = document();
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state) {
        rapidjson::Document doc;
        // The full document tree is built even though just two members are read, and that cost is
        // part of this comparison.
        parseRapidInsitu(doc, buffer, text);
        benchmark::DoNotOptimize(doc["version"].GetInt());
        benchmark::DoNotOptimize(strcmp(doc["last"].GetString(), "end"));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void ReadFloatsOurs(benchmark::State& state) {
    const std::string text = floatArrayText();
    // The size matches the 4096 numbers floatArrayText writes.
    std::vector<float> out(4096);
    for (auto _ : state) {
        const qk::JsonValue root = qk::Json::parse(text.data(), text.size());
        benchmark::DoNotOptimize(qk::Json::readFloats(root, out.data(), out.size()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void ReadFloatsRapid(benchmark::State& state) {
    const std::string text = floatArrayText();
    std::vector<char> buffer(text.size() + 1);
    std::vector<float> out(4096);
    for (auto _ : state) {
        rapidjson::Document doc;
        parseRapidInsitu(doc, buffer, text);
        size_t n = 0;
        // n runs up to the number of elements parsed, so out must be at least as long as the
        // array. Change the count in floatArrayText and the size of both out vectors together.
        for (const auto& e : doc.GetArray()) out[n++] = e.GetFloat();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(WalkAllOurs);
BENCHMARK(WalkAllRapid);
BENCHMARK(LookupOurs);
BENCHMARK(LookupRapid);
BENCHMARK(ReadFloatsOurs);
BENCHMARK(ReadFloatsRapid);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // One item is one pass over a whole document in every case, so the ratios compare documents
    // per second and not bytes or values.
    reporter.printRatio("json_walk_all", "WalkAllOurs", "WalkAllRapid");
    reporter.printRatio("json_lookup_two_members", "LookupOurs", "LookupRapid");
    reporter.printRatio("json_read_4096_floats", "ReadFloatsOurs", "ReadFloatsRapid");
    benchmark::Shutdown();
    return 0;
}
