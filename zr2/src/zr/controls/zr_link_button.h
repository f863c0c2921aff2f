#pragma once

#include "zr/controls/zr_button.h"

namespace zr {

// A button standing for a link: it carries a target and shows the state
// "link" until its first click, "visited" afterwards. It opens nothing
// itself; the Click goes on to the owner, which reads the target.
class ZRLinkButton : public ZRButton {
    ZR_TYPED_OBJECT(ZRLinkButton, ZRButton)

public:
    ZRLinkButton();

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRLinkButton"; }

    void setURI(const qk::ImmutableString& target) { uri = target; }
    qk::ImmutableString getURI() const { return uri; }
    void setVisited(bool visited);
    bool isVisited() const { return hasState(WidgetState::Visited); }

    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;

private:
    qk::ImmutableString uri;
};

} // namespace zr
