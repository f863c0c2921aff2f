#pragma once

#include "qk/container/link_list.h"
#include "zr/object/typed_object.h"
#include "zr/resource/property/widget_type_properties.h"

namespace zr {

class ZRWidget;

// Told about the life of a widget it listens to.
class WidgetListener : public qk::Link {
public:
    virtual ~WidgetListener() = default;
    bool isListening() const { return getList() != nullptr; }
    virtual void onWidgetDelete(ZRWidget* widget) = 0;
};

// The least of the widget base that the property system needs: a typed
// object that publishes its class's reflected properties and tells its
// listeners when it goes. The widget base proper grows from here.
class ZRWidget : public TypedObject {
    ZR_TYPED_OBJECT(ZRWidget, TypedObject)

public:
    ZRWidget() = default;
    ZRWidget(const ZRWidget&) = delete;
    ZRWidget& operator=(const ZRWidget&) = delete;
    ~ZRWidget() override {
        qk::LinkListSafeIterator it(&listeners, listeners.getHead(), true);
        while (qk::Link* link = it.getAndStep()) {
            listeners.remove(link);
            static_cast<WidgetListener*>(link)->onWidgetDelete(this);
        }
    }

    static WidgetTypeProperties& staticTypeProperties() {
        static WidgetTypeProperties properties;
        return properties;
    }
    virtual WidgetTypeProperties& getTypeProperties() const { return staticTypeProperties(); }

    void addListener(WidgetListener* listener) { listeners.addLast(listener); }
    void removeListener(WidgetListener* listener) {
        if (listener->getList() == &listeners) listeners.remove(listener);
    }
    // Marks the widget for repainting; nothing to repaint yet.
    void invalidate() {}

private:
    qk::LinkList listeners;
};

} // namespace zr
