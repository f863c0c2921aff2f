#pragma once

#include "qk/container/list_backend.h"
#include "zr/resource/property/property_t.h"

#include <vector>

namespace zr {

// Registers the sub-properties of an element type. A type that keeps one set
// per owning class (so that a member's parent link names a list of that
// class) offers registerPropertiesAt<Owner>.
template <class T, class Owner> void registerElementProperties(MultiPropertyBase& list) {
    if constexpr (requires { RegisterTypeT<T>::template registerPropertiesAt<Owner>(list); })
        RegisterTypeT<T>::template registerPropertiesAt<Owner>(list);
    else
        RegisterTypeT<T>::registerProperties(list);
}

// The element storage an array property reaches: an owning pointer list,
// or a vector of values.
namespace property_array_detail {
template <class T> int count(const qk::ListAutoDeleteOf<T>& list) { return list.getCount(); }
template <class T> T* at(qk::ListAutoDeleteOf<T>& list, int index) { return list.get(index); }
template <class T> bool append(qk::ListAutoDeleteOf<T>& list) {
    auto* item = new T();
    if (!list.add(item)) {
        delete item;
        return false;
    }
    return true;
}
template <class T> int count(const std::vector<T>& list) { return int(list.size()); }
template <class T> T* at(std::vector<T>& list, int index) { return &list[size_t(index)]; }
template <class T> bool append(std::vector<T>& list) {
    list.emplace_back();
    return true;
}
} // namespace property_array_detail

// A property whose value is a list of items of type T held by the owner
// (columns of a list view, items of a menu). The context's array index picks
// the item; items are written one at a time through the setter.
template <class T, class Owner, class ListT = qk::ListAutoDeleteOf<T>> class PropertyArrayT : public PropertyT<T> {
    using BaseClass = PropertyT<T>;
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(PropertyArrayT<T, Owner, ListT>), BaseClass)

public:
    using List = ListT;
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
        if constexpr (property_detail::kIsComposite<T>) registerElementProperties<T, Owner>(*this);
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
        return list != nullptr ? property_array_detail::count(*list) : 0;
    }
    bool addArrayItem(const PropertyContext& ctx) const override {
        if (appendHook != nullptr && appendHook(owner(ctx.target))) return true;
        List* list = getter(owner(ctx.target));
        return list != nullptr && property_array_detail::append(*list);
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
        // The item is handed on by address, so that the levels below reach
        // its nested lists; the setter then hears of the change once.
        bool done = chain[count - 1].property->treeWalkAccess(item, chain, count, op, data);
        if (done && (op == PropertyBase::SetValue || op == PropertyBase::SetFromVariant))
            setter(owner(ctx.target), ctx.arrayIdx, T(*item));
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
        if (list == nullptr || index < 0 || index >= property_array_detail::count(*list)) return nullptr;
        return property_array_detail::at(*list, index);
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

// An array property over the owner's vector of T.
template <class T, class Owner>
PropertyArrayT<T, Owner, std::vector<T>> makeArrayProperty(const char* keyword, void (*setter)(Owner*, int, const T&),
                                                           std::vector<T>* (*getter)(Owner*),
                                                           const char* ownerClass = "ZRWidget") {
    return PropertyArrayT<T, Owner, std::vector<T>>(qk::ImmutableString(keyword), setter, getter, ownerClass);
}

} // namespace zr
