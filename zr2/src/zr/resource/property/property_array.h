#pragma once

#include "qk/container/list_backend.h"
#include "zr/resource/property/property_t.h"

namespace zr {

// A property whose value is a list of items of type T held by the owner
// (columns of a list view, items of a menu). The context's array index picks
// the item; items are written one at a time through the setter.
template <class T, class Owner> class PropertyArrayT : public PropertyT<T> {
    using BaseClass = PropertyT<T>;
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(PropertyArrayT<T, Owner>), BaseClass)

public:
    using List = qk::ListAutoDeleteOf<T>;
    // The owner's list, or null when it has none.
    using ListGetter = List* (*)(Owner* owner);
    using PropertySetter = void (*)(Owner* owner, int index, const T& item);
    // True when it appended an item itself.
    using AppendHook = bool (*)(Owner* owner);

    PropertyArrayT(const qk::ImmutableString& keyword, PropertySetter setter, ListGetter getter,
                   const char* ownerClass)
        : BaseClass(keyword, false, true, false), setter(setter), getter(getter) {
        this->ownerClassName = qk::ImmutableString(ownerClass);
        this->displayName = keyword;
        if constexpr (property_detail::kIsComposite<T>) RegisterTypeT<T>::registerProperties(*this);
    }

    std::optional<T> getValueT(const PropertyContext& ctx, bool) const override {
        const T* item = itemAt(ctx.target, ctx.arrayIdx);
        if (item == nullptr || this->isEmptyValue(*item)) return std::nullopt;
        return *item;
    }
    void setValueT(const PropertyContext& ctx, const T& value) const override {
        if (itemAt(ctx.target, ctx.arrayIdx) != nullptr) setter(owner(ctx.target), ctx.arrayIdx, value);
    }
    void clearValue(const PropertyContext&) const override {}
    int arraySize(const PropertyContext& ctx) const override {
        List* list = getter(owner(ctx.target));
        return list != nullptr ? list->getCount() : 0;
    }
    bool addArrayItem(const PropertyContext& ctx) const override {
        if (appendHook != nullptr && appendHook(owner(ctx.target))) return true;
        List* list = getter(owner(ctx.target));
        if (list == nullptr) return false;
        auto* item = new T();
        if (!list->add(item)) {
            delete item;
            return false;
        }
        return true;
    }
    bool getValueToBuffer(const PropertyContext& ctx, void* buffer, bool, bool inPlace) const override {
        T* item = itemAt(ctx.target, ctx.arrayIdx);
        if (item == nullptr) return false;
        if (inPlace) *static_cast<const T**>(buffer) = item;
        else *static_cast<T*>(buffer) = *item;
        return true;
    }
    void setValueFromBuffer(const PropertyContext& ctx, const void* buffer) const override {
        setValueT(ctx, *static_cast<const T*>(buffer));
    }
    bool treeWalkStart(const PropertyContext& ctx, const PropertyContext* chain, int count,
                       PropertyBase::TreeWalkOp op, void* data) const override {
        T* item = count > 0 ? itemAt(ctx.target, ctx.arrayIdx) : nullptr;
        if (item == nullptr) return false;
        T copy = *item;
        bool done = chain[count - 1].property->treeWalkAccess(&copy, chain, count, op, data);
        if (done && (op == PropertyBase::SetValue || op == PropertyBase::SetFromVariant))
            setter(owner(ctx.target), ctx.arrayIdx, copy);
        return done;
    }
    bool treeWalkAccess(void*, const PropertyContext*, int, PropertyBase::TreeWalkOp, void*) const override {
        return false;
    }
    void* getImmediateTarget(void* target, int arrayIdx) const override { return itemAt(target, arrayIdx); }

    AppendHook appendHook = nullptr;

private:
    static Owner* owner(void* target) { return static_cast<Owner*>(target); }
    T* itemAt(void* target, int index) const {
        List* list = getter(owner(target));
        if (list == nullptr || index < 0 || index >= list->getCount()) return nullptr;
        return list->get(index);
    }

    PropertySetter setter;
    ListGetter getter;
};

// An array property over the owner's list of T.
template <class T, class Owner>
PropertyArrayT<T, Owner> makeArrayProperty(const char* keyword, void (*setter)(Owner*, int, const T&),
                                           qk::ListAutoDeleteOf<T>* (*getter)(Owner*),
                                           const char* ownerClass = "ZRWidget") {
    return PropertyArrayT<T, Owner>(qk::ImmutableString(keyword), setter, getter, ownerClass);
}

} // namespace zr
