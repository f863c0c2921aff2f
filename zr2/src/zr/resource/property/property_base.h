#pragma once

#include "qk/container/function.h"
#include "qk/string/immutable_string.h"
#include "zr/object/typed_object.h"
#include "zr/object/zr_value.h"
#include "zr/resource/property/property_kind.h"

#include <cstdint>

// Names a template instance in the run-time type queries; the text of the
// argument is the class name.
#define ZROBJECT_TEMPLATE(...) __VA_ARGS__

namespace zr {

class MultiPropertyBase;
class PropertyContext;

// One reflected property of a class: a static object shared by every
// instance, reached through a PropertyContext that names the instance. The
// typed templates (property_t.h, property_detail.h) implement the access
// operations for concrete value types.
class PropertyBase : public TypedObject {
    ZR_TYPED_OBJECT(PropertyBase, TypedObject)

public:
    // One step of a walk from an outer property down to a nested value.
    enum TreeWalkOp : int32_t {
        ArraySize = 0,      // data: int receiving the item count
        GetValue = 1,       // data: GetValueData
        SetValue = 2,       // data: the new value in the mapped type
        GetVariant = 3,     // data: ZRValue receiving the value
        SetFromVariant = 4, // data: the ZRValue to set from
    };
    // What a GetValue walk fills: the target in the mapped type.
    struct GetValueData {
        void* value;
        bool effective;
    };

    PropertyBase(const qk::ImmutableString& name, PropertyKind kind, bool isChild, bool isArray, bool third);
    PropertyBase(const PropertyBase&) = delete;
    PropertyBase& operator=(const PropertyBase&) = delete;
    PropertyBase& operator=(PropertyBase&& other) noexcept;
    ~PropertyBase() override = default;

    static uint32_t hashKeyword(std::string_view keyword);
    void setKeywordInternal(const qk::ImmutableString& newKeyword);

    qk::ImmutableString getString(const PropertyContext& ctx, bool effective) const;
    ZRValue getVariant(const PropertyContext& ctx, bool effective) const;
    bool isScaledDimension() const;
    // One walk operation on a property whose context knows where its value is.
    bool directAccess(const PropertyContext& ctx, TreeWalkOp op, void* data) const;

    virtual void getString(const PropertyContext& ctx, qk::ImmutableString& out, bool effective) const = 0;
    virtual void getVariant(const PropertyContext& ctx, ZRValue& out, bool effective) const = 0;
    virtual bool setFromVariant(const PropertyContext& ctx, const ZRValue& value) const = 0;
    virtual void clearValue(const PropertyContext& ctx) const = 0;
    virtual bool isValueEmpty(const PropertyContext& ctx) const = 0;
    virtual int arraySize(const PropertyContext& ctx) const = 0;
    virtual bool addArrayItem(const PropertyContext& ctx) const = 0;
    virtual bool getValueToBuffer(const PropertyContext& ctx, void* buffer, bool effective, bool inPlace) const = 0;
    virtual void setValueFromBuffer(const PropertyContext& ctx, const void* buffer) const = 0;
    virtual bool treeWalkStart(const PropertyContext& ctx, const PropertyContext* chain, int count, TreeWalkOp op,
                               void* data) const = 0;
    virtual bool treeWalkAccess(void* target, const PropertyContext* chain, int index, TreeWalkOp op,
                                void* data) const = 0;
    virtual void* getImmediateTarget(void* target, int arrayIdx) const = 0;

    qk::ImmutableString displayName;
    qk::ImmutableString itemName;
    qk::ImmutableString category;
    qk::ImmutableString description;
    qk::ImmutableString ownerClassName;
    MultiPropertyBase* parent = nullptr;
    uint32_t hints = 0;
    int32_t index = -1;
    uint8_t directRead = 1;
    uint8_t directWrite = 1;
    qk::ImmutableString id;
    qk::ImmutableString keyword;
    uint32_t keywordHash = 0;
    PropertyKind kind;
    uint32_t depth = 0;
    bool isChild;
    bool isArray;
    bool third;
    bool topLevelArray = false;
    bool inArray = false;
    bool recursive = false;
    bool writeAsValue = false;
    bool published = true;
    qk::Function<bool(const PropertyContext&)> publishedCallback;

protected:
    // Typed access behind directAccess, by the property's mapped type.
    virtual bool getMappedValue(const PropertyContext& ctx, void* out, bool effective) const;
    virtual bool setMappedValue(const PropertyContext& ctx, const void* in) const;
};

} // namespace zr
