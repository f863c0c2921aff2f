/*
 * Edits the expression points of one note, found by id. Each method checks its arguments before
 * calling beginEdit(), so a rejected call leaves no undo step. The note pointer stays valid across
 * beginEdit(), which copies notes but does not alter them.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>

namespace zr::seq {

void MidiEditModel::addExprPoint(uint32_t id, uint8_t kind, long long pos, float value, long long tolerance) {
    EditNote* n = byId(id);
    if (!n || kind > 2)
        return;
    pos = std::max(pos, 0LL);
    for (ExprPt& p : n->expr) {
        // A near point of the same kind takes the new value but keeps its place: with tolerance
        // 10, adding at 108 changes a point at 100. This comes before the size check, so it works
        // on a full note too.
        if (p.kind == kind && std::llabs(p.pos - pos) <= tolerance) {
            beginEdit();
            p.value = value;
            return;
        }
    }
    if (int(n->expr.size()) >= kMaxPointsPerNote)
        return;
    beginEdit();
    n->expr.push_back({pos, value, kind});
    // Sorting can shift the indices of existing points.
    std::stable_sort(n->expr.begin(), n->expr.end(), [](const ExprPt& a, const ExprPt& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.pos < b.pos;
    });
}

void MidiEditModel::clearExpr(uint32_t id, uint8_t kind) {
    EditNote* n = byId(id);
    auto ofKind = [kind](const ExprPt& p) { return p.kind == kind; };
    if (!n || std::none_of(n->expr.begin(), n->expr.end(), ofKind))
        return;
    beginEdit();
    std::erase_if(n->expr, ofKind);
}

void MidiEditModel::setExprPointValue(uint32_t id, int index, float value) {
    EditNote* n = byId(id);
    if (!n || index < 0 || index >= int(n->expr.size()))
        return;
    beginEdit();
    n->expr[size_t(index)].value = value;
}

void MidiEditModel::removeExprPoint(uint32_t id, int index) {
    EditNote* n = byId(id);
    if (!n || index < 0 || index >= int(n->expr.size()))
        return;
    beginEdit();
    n->expr.erase(n->expr.begin() + index);
}

} // namespace zr::seq
