// Reading a large resource file into a node tree against libyaml loading the
// same tree written as YAML into its document tree. Prints
// "ratio resource_read_1mb = X.XX" (our bytes per second over libyaml's).
#include <benchmark/benchmark.h>
#include <yaml.h>

#include <string>

#include "common/ratio_reporter.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/logger.h"

namespace {

// The same tree in both notations, built together so that they match.
struct Texts {
    std::string resource;
    std::string yaml;
};

void line(Texts& t, int depth, const std::string& name, const std::string& resourceValue, const std::string& yamlValue) {
    t.resource += std::string(size_t(depth), '\t') + name + (resourceValue.empty() ? "" : " " + resourceValue) + "\n";
    t.yaml += std::string(size_t(depth) * 2, ' ') + name + ":" + (yamlValue.empty() ? "" : " " + yamlValue) + "\n";
}

// A widget with a handful of properties, a layout block and, above the
// leaves, children of its own.
void widget(Texts& t, int depth, int level, int& serial) {
    const char* classes[] = {"ZRBoxLayout", "ZRButton", "ZRLabel", "ZRKnob"};
    line(t, depth, classes[serial % 4], "", "");
    int n = serial++;
    line(t, depth + 1, "id", "widget_" + std::to_string(n), "widget_" + std::to_string(n));
    line(t, depth + 1, "text", "Label number " + std::to_string(n), "\"Label number " + std::to_string(n) + "\"");
    line(t, depth + 1, "gravity", "left top", "left top");
    line(t, depth + 1, "opacity", "0.75", "0.75");
    line(t, depth + 1, "lp", "", "");
    line(t, depth + 2, "pref-width", std::to_string(100 + n % 300), std::to_string(100 + n % 300));
    line(t, depth + 2, "pref-height", std::to_string(20 + n % 40), std::to_string(20 + n % 40));
    line(t, depth + 1, "css-class", "flat narrow", "flat narrow");
    if (level == 0) return;
    for (int i = 0; i < 4; ++i)
        widget(t, depth + 1, level - 1, serial);
}

const Texts& texts() {
    static const Texts t = [] {
        Texts out;
        int serial = 0;
        while (out.resource.size() < 1000000)
            widget(out, 0, 3, serial);
        return out;
    }();
    return t;
}

void ReadOurs(benchmark::State& state) {
    const std::string& text = texts().resource;
    zr::Logger quiet(qk::ImmutableString("bench"), zr::LogLevel::Never);
    for (auto _ : state) {
        zr::ZRNode root;
        if (!root.readStringData(text, zr::NodeReadFlags::None, quiet)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(root.getFirstChild());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["items_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void ReadLibyaml(benchmark::State& state) {
    const std::string& text = texts().yaml;
    for (auto _ : state) {
        yaml_parser_t parser;
        yaml_document_t document;
        yaml_parser_initialize(&parser);
        yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        if (!yaml_parser_load(&parser, &document)) state.SkipWithError("libyaml failed");
        benchmark::DoNotOptimize(yaml_document_get_root_node(&document));
        yaml_document_delete(&document);
        yaml_parser_delete(&parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["items_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Texts of many "@include" lines: each names the last of many siblings, or
// a subtree too large for what is left of the read's budget. The time per
// line stays flat as the text grows (the complexity line reads ~N).
std::string includesOfTheLastSibling(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text.append("n").append(std::to_string(i)).append("\n\tx 1\n");
    for (int i = 0; i < count; ++i)
        text.append("c\n\t@include n").append(std::to_string(count - 1)).append("\n");
    return text;
}

std::string refusedIncludes(int count) {
    std::string text = "big\n";
    for (int i = 0; i < 70000; ++i)
        text += "\tx\n";
    text += "first\n\t@include big\n";
    for (int i = 0; i < count; ++i)
        text += "c\n\t@include big\n";
    return text;
}

template <std::string (*Make)(int)> void ReadIncludes(benchmark::State& state) {
    const std::string text = Make(int(state.range(0)));
    zr::Logger quiet(qk::ImmutableString("bench"), zr::LogLevel::Never);
    for (auto _ : state) {
        zr::ZRNode root;
        root.readStringData(text, zr::NodeReadFlags::None, quiet);
        benchmark::DoNotOptimize(root.getFirstChild());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(ReadOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLibyaml)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadIncludes<includesOfTheLastSibling>)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ReadIncludes<refusedIncludes>)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv) {
    std::printf("resource text %zu bytes, YAML %zu bytes\n", texts().resource.size(), texts().yaml.size());
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both read the same tree, so trees per second compare like for like.
    reporter.printRatio("resource_read_1mb", "ReadOurs", "ReadLibyaml");
    benchmark::Shutdown();
    return 0;
}
