#pragma once

#include "qk/container/list_backend.h"
#include "zr/resource/property/property_t.h"

namespace zr {

// True while T's members are being registered. The list of T that this
// builds for the level below then gets no members and borrows the set it
// sits in, so deeper levels cost no further property objects.
template <class T> inline bool isTypeBeingRegistered = false;

// A list of records held by a record of the same type (the sub-items of an
// item). The owning record is the context's immediate target, or else the
// one the parent list lends by address. Elements are reached by address, so
// reads and writes below act on them in place.
template <class T> class PropertyNestedArrayT : public PropertyT<T> {
    using BaseClass = PropertyT<T>;
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(PropertyNestedArrayT<T>), BaseClass)

public:
    using List = qk::ListAutoDeleteOf<T>;

    PropertyNestedArrayT(const char* keyword, List T::*member, const char* ownerClass)
        : BaseClass(qk::ImmutableString(keyword), false, true, false), member(member) {
        this->ownerClassName = qk::ImmutableString(ownerClass);
        this->displayName = this->keyword;
        if (isTypeBeingRegistered<T>) return;
        isTypeBeingRegistered<T> = true;
        RegisterTypeT<T>::template registerPropertiesAt<PropertyNestedArrayT<T>>(*this);
        isTypeBeingRegistered<T> = false;
    }

    int arraySize(const PropertyContext& ctx) const override {
        const T* owner = ownerOf(ctx);
        return owner != nullptr ? (owner->*member).getCount() : 0;
    }
    // A blank record that knows its owner; the owner's source hears nothing.
    bool addArrayItem(const PropertyContext& ctx) const override {
        T* owner = ownerOf(ctx);
        if (owner == nullptr) return false;
        auto* item = new T();
        item->parent = owner;
        if (!(owner->*member).add(item)) delete item;
        return true;
    }
    std::optional<T> getValueT(const PropertyContext& ctx, bool) const override {
        const T* item = elementOf(ctx);
        if (item == nullptr) return std::nullopt;
        return *item;
    }
    void setValueT(const PropertyContext& ctx, const T& value) const override {
        T* item = elementOf(ctx);
        if (item != nullptr && item != &value) *item = value;
    }
    void clearValue(const PropertyContext&) const override {}
    bool getValueToBuffer(const PropertyContext& ctx, void* buffer, bool, bool inPlace) const override {
        T* item = elementOf(ctx);
        if (item == nullptr) return false;
        if (inPlace)
            *static_cast<const T**>(buffer) = item;
        else
            *static_cast<T*>(buffer) = *item;
        return true;
    }
    void setValueFromBuffer(const PropertyContext& ctx, const void* buffer) const override {
        setValueT(ctx, *static_cast<const T*>(buffer));
    }
    bool treeWalkStart(const PropertyContext& ctx, const PropertyContext* chain, int count,
                       PropertyBase::TreeWalkOp op, void* data) const override {
        T* item = count > 0 ? elementOf(ctx) : nullptr;
        return item != nullptr && chain[count - 1].property->treeWalkAccess(item, chain, count, op, data);
    }
    // Reached with the owning record; the own context is chain[depth - 1].
    bool treeWalkAccess(void* target, const PropertyContext* chain, int depth, PropertyBase::TreeWalkOp op,
                        void* data) const override {
        T* owner = static_cast<T*>(target);
        if (owner == nullptr || depth < 1) return false;
        const PropertyContext& own = chain[depth - 1];
        if (depth > 1) {
            T* item = at(*owner, own.arrayIdx);
            return item != nullptr &&
                   chain[depth - 2].property->treeWalkAccess(item, chain, depth - 1, op, data);
        }
        switch (op) {
        case PropertyBase::ArraySize:
            *static_cast<int*>(data) = (owner->*member).getCount();
            return true;
        case PropertyBase::GetVariant:
            return this->variantReadHook != nullptr &&
                   this->variantReadHook(own, *static_cast<ZRValue*>(data));
        case PropertyBase::SetFromVariant:
            return this->variantWriteHook != nullptr &&
                   this->variantWriteHook(own, *static_cast<const ZRValue*>(data));
        default:
            return false;
        }
    }
    void* getImmediateTarget(void* target, int arrayIdx) const override {
        return target != nullptr ? at(*static_cast<T*>(target), arrayIdx) : nullptr;
    }

private:
    T* at(T& owner, int index) const {
        List& list = owner.*member;
        return index >= 0 && index < list.getCount() ? list.get(index) : nullptr;
    }
    // The record whose list this is.
    T* ownerOf(const PropertyContext& ctx) const {
        if (ctx.immediateTarget != nullptr) return static_cast<T*>(ctx.immediateTarget);
        const PropertyContext parentCtx = ctx.getParentContext();
        const T* lent = nullptr;
        if (parentCtx.property == nullptr ||
            !parentCtx.property->getValueToBuffer(parentCtx, &lent, false, true))
            return nullptr;
        return const_cast<T*>(lent);
    }
    T* elementOf(const PropertyContext& ctx) const {
        T* owner = ownerOf(ctx);
        return owner != nullptr ? at(*owner, ctx.arrayIdx) : nullptr;
    }

    List T::*member;
};

} // namespace zr
