#pragma once

#include "qk/math/color.h"
#include "zr/text/syntax_highlighter.h"
#include "zr/text/text_block.h"

#include <vector>

namespace zr::decorators {

// Paints marked ranges of the text behind it (search matches, say): the
// range holding the caret in the active colour, the others in the marker
// colour, and the caret line in the line colour where a marker sits on it.
// Markers are kept in text order; every text change drops them and asks
// the subclass to build them again.
class AbstractMarkerHighlighter : public SyntaxHighlighter {
public:
    struct Marker {
        TextOfs start;
        TextOfs end;
        int globalStart = 0;

        // The fragment of block overlaps the marked range.
        bool isFragmentSelected(const TextBlock* block, const TextFragment* fragment) const;
    };

    virtual void onRebuildMarkers(StyleEdit* edit) = 0;
    void onCaretChanged(StyleEdit* edit) override = 0;

    void onBeginPaint(DrawList* list, StyleEdit* edit, TextBlock* first, const qk::RectT<int>& area,
                      qk::Vec2T<int> translate, TextProps* props) override;
    void onEndPaint(DrawList* list, StyleEdit* edit) override;
    void onPaintBlockBackground(DrawList* list, StyleEdit* edit, const TextPaintProps* props, bool last) override;
    void onChange(StyleEdit* edit) override;

    void clearMarkers();
    const std::vector<Marker>& getMarkers() const { return markers; }

    qk::Color lineHighlightColor{0u};
    qk::Color markerColor{0u};
    qk::Color activeMarkerColor{0u};

protected:
    std::vector<Marker> markers;
    // The next marker to paint; -1 for none.
    int cursor = -1;
};

} // namespace zr::decorators
