#pragma once

#include "qk/container/function.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class BindingList;

// Ties a control to a program variable: the control shows the variable at
// once, and each Changed event of the control writes its value back, runs
// onChange and, with a list, refreshes the other controls bound to the same
// variable. Integers, bools and easings travel as the control's integer
// value, doubles as its double value. Instances exist for the pairs the
// developer pages use.
template <typename V, typename W>
void bindWidget(W* widget, V& variable, qk::Function<void(ZRWidget*)> onChange, BindingList* list);

// The same with a change callback that repaints the control.
template <typename V, typename W> void bindWidget(W* widget, V& variable, BindingList* list);

} // namespace zr
