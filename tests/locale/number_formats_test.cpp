// The readers and writers of the texts that hold numbers (resources, style
// sheets, layout, expressions, the automation driver, X resources, value
// texts, note expressions, number fields, lists) run once in the C locale
// and once with the whole process in a locale that writes a decimal comma,
// as a host built on Qt puts it: each must read the same values and write
// the same bytes, and those of the C locale are the ones written here.
#include "support/decimal_comma_locale.h"

#include "detached/linux/monitor_dpi.h"
#include "qk/expression/tinyexpr.h"
#include "qk/math/dimension_converter.h"
#include "qk/string/format.h"
#include "qk/string/json.h"
#include "zr/controls/value/number_edit_math.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/layout/grid_track.h"
#include "zr/layout/layout_inflate.h"
#include "zr/model/item_source_array_list_tuple.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_serializer.h"
#include "zr/styling/css/css_tokenizer.h"
#include "zra/core/param_store.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_note_expression.h"
#include "zra/widgets/svg_slot.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A value as the shortest text that reads back to it, written without the
// C library so that the test's own output is the same in every locale.
std::string shortest(double v) {
    // The longest shortest form of a double takes 24 characters, such as -2.2250738585072014e-308,
    // so 32 are enough. to_chars writes no terminating zero, hence the string is built from the
    // start and the returned end.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Kept apart from the double version because the shortest digits depend on the type: 0.1f gives
// 0.1 here, but widened to double it would give 0.10000000149011612.
std::string shortest(float v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

zr::ZRValue number(double v) {
    zr::ZRValue out;
    out.setDouble(v);
    return out;
}

// The node's name comes out in front of the value, so 0.5 is expected as "n 0.5" and a line end.
std::string serialized(const zr::ZRValue& value) {
    zr::ZRNode node;
    node.setName("n");
    node.getValue() = value;
    return std::string(zr::PropertySerializer::serializeNodeTree(&node).view());
}

// A missing node gives a text that no number can equal, so the row fails with a readable reason.
std::string readBack(const char* resource) {
    zr::ZRNode tree;
    tree.readStringData(resource, zr::NodeReadFlags::None);
    zr::ZRNode* node = tree.getNode("opacity");
    return node ? shortest(node->getValue().getDouble()) : "no node";
}

// Writes a space and min/max for every track, without units: 1.5fr becomes " 1.5/1.5" and
// minmax(0.5fr, 2.75fr) becomes " 0.5/2.75". A refused list is marked in front, so it cannot pass
// for an empty one.
std::string gridTracks(const char* text) {
    zr::GridTrackList tracks;
    std::string out = zr::parseGridTrackList(text, tracks) ? "" : "refused:";
    for (const zr::GridTrackMinMax& t : tracks) out += " " + shortest(t.min.value) + "/" + shortest(t.max.value);
    return out;
}

// The rows use either digits with an empty format or -1 digits. The longest result, the %a row,
// has 68 characters and fits the buffer.
std::string numberField(double v, const char* format, int digits) {
    char text[128];
    zr::number_edit::formatValue({sizeof text, nullptr, text}, v, format, digits);
    return text;
}

// An error of zero means the text was read; otherwise the position is part of the result, so it
// too must be the same in both locales.
std::string expression(const char* text) {
    int error = 0;
    const double v = tinyexpr::te_interp(text, &error);
    return error == 0 ? shortest(v) : "error at " + std::to_string(error);
}

// The fallback of -1 shows up in the result if the number cannot be had, as no row expects it.
std::string jsonNumber(const char* text) {
    const qk::JsonValue value = qk::Json::parse(text, std::strlen(text));
    return shortest(qk::Json::toNumber(qk::Json::member(value, "gain"), -1));
}

// Looks at the first token alone; for 0.5px its number is 0.5 and the unit is left out.
std::string cssNumber(const char* text) {
    zr::css::CSSTokenizer tokens(text);
    return shortest(tokens.next().number);
}

// A parameter in Hz from 0 to 10, with the store's own text.
struct HertzStore {
    // The descriptor points at def in the same object, so def must live as long as the descriptor
    // is used, and a copied HertzStore would still point into the one it came from.
    zra::ParamDef def;
    zra::PluginDescriptor descriptor;
    zra::ParamStore store;
    HertzStore() {
        def.id = 1;
        def.minValue = 0;
        def.maxValue = 10;
        def.defaultValue = 1;
        def.unit = "Hz";
        descriptor.numParams = 1;
        descriptor.params = &def;
        store.init(descriptor);
    }
    std::string text(float v) {
        char out[64];
        store.formatValue(0, v, out, sizeof out);
        return out;
    }
    // The -1 lies outside the parameter's range of 0 to 10, so a value left unset would stand out.
    std::string read(const char* text) {
        float v = -1;
        return store.parseValue(0, text, v) ? shortest(v) : "refused";
    }
};

std::string noteText(zra::vst3::NoteExpressionTypeID type, double v) {
    char out[64];
    return zra::vst3ne::valueText(type, v, out, sizeof out) ? out : "refused";
}

std::string noteRead(zra::vst3::NoteExpressionTypeID type, const char* text) {
    double v = -1;
    return zra::vst3ne::valueFromText(type, text, v) ? shortest(v) : "refused";
}

// The work is kept as a function, not a result, so that the very same call can run before and
// after the locale changes.
struct Row {
    const char* what;
    std::function<std::string()> run;
    std::string expected; // in the C locale, and so in every locale
};

std::vector<Row> rows() {
    using zra::vst3::noteexpr::kTuning;
    using zra::vst3::noteexpr::kVolume;
    // Static, so the rows can use it without a capture and it outlives this function. The two
    // converters are captured by copy instead.
    static HertzStore hertz;
    const qk::DimensionConverter same{96, 96}, doubled{96, 192};
    // Some results worth working out: 0.75 scaled by 192/96 is 1.5; a gap of 0.75e1 is 7.5, cut to
    // the integer 7; 120.6 dpi rounds to 121; 0x1.8p+1 is 3, times 2 is 6; 37.25 is exact in
    // binary, so %.1f rounds the tie to the even digit, 37.2. Tuning spans 240 semitones around
    // 0.5, so 0.75 gives +60.00, and a volume of 0.25 is 0 dB. In pow(1.5,2) the comma must stay
    // an argument separator even where it is the decimal sign.
    return {
        {"a dimension in px", [=] { return shortest(same.getPxFromStringF("12.5px", -1)); }, "12.5"},
        {"a dimension scaled", [=] { return shortest(doubled.getPxFromStringD("0.75", -1)); }, "1.5"},
        {"a resource value read", [] { return readBack("opacity 0.25\n"); }, "0.25"},
        {"a text value as a double", [] { return shortest(zr::ZRValue(qk::ImmutableString("2.5e-1")).getDouble()); },
         "0.25"},
        {"a resource value written", [] { return serialized(number(0.5)); }, "n 0.5\n"},
        {"a small resource value written", [] { return serialized(number(1.5e-7)); }, "n 0.00000015\n"},
        {"a value's own text", [] { return std::string(number(0.125).getAsString().view()); }, "0.125"},
        {"grid tracks", [] { return gridTracks("1.5fr 20.25px minmax(0.5fr, 2.75fr)"); },
         " 1.5/1.5 20.25/20.25 0.5/2.75"},
        {"a layout gap", [] { return std::to_string(zr::inflateGap(qk::ImmutableString("0.75e1"))); }, "7"},
        {"an expression", [] { return expression("1.5*2+0.25"); }, "3.25"},
        {"an expression with two arguments", [] { return expression("pow(1.5,2)"); }, "2.25"},
        {"a hexadecimal expression", [] { return expression("0x1.8p+1*2"); }, "6"},
        {"an exponent with a second sign", [] { return expression("0x1p+-5"); }, "error at 4"},
        {"a number field by digits", [] { return numberField(0.5, "", 2); }, "0.50"},
        {"a number field by format", [] { return numberField(2.25, "%.3f s", -1); }, "2.250 s"},
        {"a number field by %g", [] { return numberField(1234.5, "", -1); }, "1234.5"},
        {"a number field by %a past a double's digits", [] { return numberField(-1.5, "%+.60a", -1); },
         "-0x1.8" + std::string(59, '0') + "p+0"},
        {"a list cell", [] { return std::string(zr::tuple_cell::text(0.25f).view()); }, "0.25"},
        {"a driver argument", [] { return shortest(zr::GUIDriver::parseFloat("2.75")); }, "2.75"},
        {"an X resource", [] { return std::to_string(detached::xftDpiFromResources("Xft.dpi:\t120.6\n")); }, "121"},
        {"a style sheet number", [] { return cssNumber("0.5px"); }, "0.5"},
        {"a JSON number", [] { return jsonNumber("{\"gain\": 0.375}"); }, "0.375"},
        {"an SVG number", [] { return shortest(zra::readSvgNumber("100.5")); }, "100.5"},
        {"a parameter's text", [] { return hertz.text(0.5f); }, "0.50 Hz"},
        {"a parameter read", [] { return hertz.read("2.5"); }, "2.5"},
        {"a note expression's text", [] { return noteText(kTuning, 0.75); }, "+60.00"},
        {"a note expression read", [] { return noteRead(kTuning, "60.5"); }, shortest(60.5 / 240.0 + 0.5)},
        {"a volume expression's text", [] { return noteText(kVolume, 0.25); }, "0.0"},
        {"a formatted text", [] { return std::string(qk::sPrintf("%.1f%% of %g", 37.25, 0.5).view()); },
         "37.2% of 0.5"},
    };
}

TEST(NumberFormats, ReadAndWriteTheSameUnderADecimalCommaLocale) {
    // Set outright, so the first pass does not depend on the locale an earlier test or the
    // environment left behind.
    std::setlocale(LC_ALL, "C");
    // Built once and used for both passes, so a row has the same inputs and the same index in
    // each.
    const std::vector<Row> table = rows();
    std::vector<std::string> inC;
    for (const Row& row : table) {
        inC.push_back(row.run());
        EXPECT_EQ(inC.back(), row.expected) << row.what;
    }
    // The first pass has to be complete before this point, since the C library's locale holds for
    // the whole process.
    ZR_ENTER_DECIMAL_COMMA_LOCALE(locale);
    // Compared with what the C pass really gave, not with the expected text, so a row that is
    // wrong in both locales is reported once, and a failure here means the locale changed the
    // result.
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].run(), inC[i]) << table[i].what;
}

} // namespace
