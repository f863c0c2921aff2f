// Parsing a generated style sheet of about 500 KB into a compiled sheet,
// against GTK 3's CSS parser (gtk_css_provider_load_from_data) on the same
// text, and the compiled sheet's class index lookup.
//
// Two texts are generated from one rule pattern: one in the syntax both
// parsers accept (colours named by @define-color, GTK's own colour
// functions), used for the comparison, and one with custom properties and
// var() in place of the named colours, which only our parser reads.

#include "common/ratio.h"
#include "common/ratio_reporter.h"
#include "zr/styling/css/css_parser.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <string>

namespace {

// Both the definitions in generateSheet and the modulo in colorRef use this count, so every
// reference names a defined colour.
constexpr int kColors = 24;

// Wraps the index so callers may pass any non-negative number: 38 gives 38 % 24 = 14, hence "@c14"
// or "var(--c14)".
std::string colorRef(int i, bool useVar) {
    return useVar ? "var(--c" + std::to_string(i % kColors) + ")" : "@c" + std::to_string(i % kColors);
}

// The size is tested before each rule, so the text ends on a whole rule, at or just past 512,000
// bytes. Variable references are longer than named ones, so the two texts hold different numbers
// of rules.
std::string generateSheet(bool useVar) {
    std::string css;
    char buffer[160];
    if (useVar) css += ":root {";
    for (int i = 0; i < kColors; ++i) {
        // The mask keeps the product within the six hex digits of a colour.
        std::snprintf(buffer, sizeof buffer, useVar ? " --c%d: #%06x;" : "@define-color c%d #%06x;\n", i,
                      (i * 0x2F1D3B) & 0xFFFFFF);
        css += buffer;
    }
    if (useVar) css += " }\n";
    for (int i = 0; css.size() < 500 * 1024; ++i) {
        const std::string c1 = colorRef(i, useVar), c2 = colorRef(i * 7 + 3, useVar);
        // Only the cell number is not wrapped, so each rule has a class of its own while the other
        // names recur. Rule 100 starts ".panel-3 > .row-7 .cell-100:hover, #item-100 ~
        // label.tag-9".
        std::snprintf(buffer, sizeof buffer, ".panel-%d > .row-%d .cell-%d:hover, #item-%d ~ label.tag-%d",
                      i % 97, i % 31, i, i % 503, i % 13);
        css += buffer;
        css += " {\n  margin: " + std::to_string(i % 9) + "px " + std::to_string(i % 5) + "px;\n";
        css += "  padding: 1px 2px 3px 4px;\n";
        css += "  border: 1px solid " + c1 + ";\n";
        css += "  border-radius: " + std::to_string(i % 6) + "px;\n";
        css += "  background-image: linear-gradient(to right, " + c1 + ", alpha(" + c2 +
               ", 0.5) 50%, #ffffff);\n";
        css += "  box-shadow: inset 0 1px 2px rgba(0, 0, 0, 0.5), 0 0 3px " + c2 + ";\n";
        css += "  color: shade(" + c1 + ", 1.2);\n";
        css += "  transition: opacity 200ms ease-in, color 1s linear;\n";
        css += "  font: bold 12px serif;\n}\n";
    }
    return css;
}

// Built at the first call and kept, so both parsers read the same bytes.
const std::string& commonSheet() {
    static const std::string text = generateSheet(false);
    return text;
}

const std::string& varSheet() {
    static const std::string text = generateSheet(true);
    return text;
}

// Each call fills a new sheet, so the time includes building and destroying it as well as reading
// the text.
void parseOurs(const std::string& text) {
    zr::css::StyleSheet sheet;
    zr::css::CSSParser::parse(text, sheet, nullptr, nullptr, nullptr, false, nullptr);
    benchmark::DoNotOptimize(sheet.rules().data());
}

// Adds up over every GTK parse in the process; main clears it before the one parse it reports.
int gGtkErrors = 0;

void onGtkError(GtkCssProvider*, GtkCssSection*, GError*, gpointer) {
    ++gGtkErrors;
}

void parseGtk(const std::string& text) {
    GtkCssProvider* provider = gtk_css_provider_new();
    // Connected before loading, because the errors are signalled while the text is parsed.
    g_signal_connect(provider, "parsing-error", G_CALLBACK(onGtkError), nullptr);
    gtk_css_provider_load_from_data(provider, text.data(), gssize(text.size()), nullptr);
    g_object_unref(provider);
}

void ParseOurs(benchmark::State& state) {
    for (auto _ : state)
        parseOurs(commonSheet());
    // The byte count yields the bytes_per_second figure that main's reporter compares.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(commonSheet().size()));
}

void ParseGtk(benchmark::State& state) {
    for (auto _ : state)
        parseGtk(commonSheet());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(commonSheet().size()));
}

void ParseOursWithVariables(benchmark::State& state) {
    for (auto _ : state)
        parseOurs(varSheet());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(varSheet().size()));
}

// Every class a widget of the generated tree might carry, looked up in the
// compiled sheet's class index.
void ClassIndexLookup(benchmark::State& state) {
    zr::css::StyleSheet sheet;
    // Parsed once outside the timed loop, as are the ids below, so only lookups are timed.
    zr::css::CSSParser::parse(commonSheet(), sheet, nullptr, nullptr, nullptr, false, nullptr);
    std::vector<uint32_t> ids;
    // Steps of three reach cell-12285, far past the last generated rule, so the lookups include
    // misses as well as hits.
    for (int i = 0; i < 4096; ++i)
        ids.push_back(zr::css::cssId("cell-" + std::to_string(i * 3)));
    size_t found = 0;
    for (auto _ : state)
        for (uint32_t id : ids)
            found += sheet.findByClass(id).size();
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}

BENCHMARK(ParseOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseGtk)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseOursWithVariables)->Unit(benchmark::kMillisecond);
BENCHMARK(ClassIndexLookup);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);

    zr::css::StyleSheet sheet;
    zr::css::CSSParser::parse(commonSheet(), sheet, nullptr, nullptr, nullptr, false, nullptr);
    // The benchmark runs have already added to the counter; from zero it holds the errors of a
    // single parse.
    gGtkErrors = 0;
    parseGtk(commonSheet());
    const double kb = double(commonSheet().size()) / 1024.0;
    const double ours = bench::bestOf(5, [] { parseOurs(commonSheet()); });
    const double varKb = double(varSheet().size()) / 1024.0;
    const double oursVar = bench::bestOf(5, [] { parseOurs(varSheet()); });
    std::printf("sheet %.0f KB, %zu rules, our errors %zu, GTK errors %d\n", kb, sheet.rules().size(),
                sheet.errors().size(), gGtkErrors);
    // Seconds become microseconds per KB, each text divided by its own size: 5 ms for 500 KB
    // prints 10.00.
    std::printf("parse time per KB: %.2f us (with var(): %.2f us)\n", ours * 1e6 / kb, oursVar * 1e6 / varKb);
    // The two names must match the registered benchmarks, which have to run first.
    reporter.printRatio("css_parse_500KB", "ParseOurs", "ParseGtk");
    benchmark::Shutdown();
    return 0;
}
