#pragma once

#include "zr/resource/property/property_t.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace zr {

namespace property_detail {

// What an accessor reads: its owner class and its result type.
template <class F> struct Accessor;
template <class R, class O> struct Accessor<R (O::*)() const> {
    using Owner = O;
    using Result = R;
};
template <class R, class O> struct Accessor<R (O::*)()> {
    using Owner = O;
    using Result = R;
};
template <class R, class P> struct Accessor<R (*)(P)> {
    using Owner = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<P>>>;
    using Result = R;
};
template <class V, class O> struct Accessor<V O::*> {
    using Owner = O;
    using Result = V&;
};

template <class R> using ValueOfResult = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<R>>>;

// Accessors that exchange an optional value: the property's value type is the
// one inside, and an absent value reads as no value.
template <class T> struct Unwrapped {
    using type = T;
    static constexpr bool kOptional = false;
};
template <class T> struct Unwrapped<std::optional<T>> {
    using type = T;
    static constexpr bool kOptional = true;
};
template <class R> constexpr bool kResultIsPointer = std::is_pointer_v<std::remove_cvref_t<R>>;
// The getter gives the place of the stored value (a pointer or a reference).
template <class R> constexpr bool kResultIsPlace = kResultIsPointer<R> || std::is_reference_v<R>;

template <class F, class O> decltype(auto) callGet(F f, O& owner) {
    if constexpr (std::is_member_pointer_v<F>) return std::invoke(f, owner);
    else if constexpr (std::is_invocable_v<F, O*>) return f(&owner);
    else return f(owner);
}

template <class F, class O, class V> void callSet(F f, O& owner, const V& value) {
    if constexpr (std::is_member_object_pointer_v<F>) owner.*f = value;
    else if constexpr (std::is_member_function_pointer_v<F>) (owner.*f)(value);
    else if constexpr (std::is_invocable_v<F, O*, const V&>) f(&owner, value);
    else f(owner, value);
}

// Calls a setter that takes an optional value with no value; other setters
// have nothing to clear.
template <class F, class O> void callClear(F f, O& owner) {
    if constexpr (std::is_member_object_pointer_v<F>) {
        if constexpr (std::is_assignable_v<decltype((owner.*f)), std::nullopt_t>) owner.*f = std::nullopt;
    } else if constexpr (std::is_member_function_pointer_v<F>) {
        if constexpr (std::is_invocable_v<F, O&, std::nullopt_t>) (owner.*f)(std::nullopt);
    } else if constexpr (std::is_invocable_v<F, O*, std::nullopt_t>) {
        f(&owner, std::nullopt);
    } else if constexpr (std::is_invocable_v<F, O&, std::nullopt_t>) {
        f(owner, std::nullopt);
    }
}

// Address of the value behind a getter's result, or null when it has none.
template <class V, class R> const V* presentValue(const R& result) {
    if constexpr (std::is_pointer_v<R>) return result;
    else if constexpr (Unwrapped<R>::kOptional) return result ? &*result : nullptr;
    else return &result;
}

} // namespace property_detail

// The accessor layer of a property: how the value is read from and written
// to its owner. With Parent void the owner is the context's target object (a
// property of a class); otherwise the property is a member of a composite
// value of type T held by its parent property, by value (Parent = T) or by
// reference (Parent = const T&).
template <class SetFuncT, class GetFuncT, class ParentReturnT = void>
class PropertyDetailT
    : public PropertyT<typename property_detail::Unwrapped<
          property_detail::ValueOfResult<typename property_detail::Accessor<GetFuncT>::Result>>::type> {
    using Result = typename property_detail::Accessor<GetFuncT>::Result;
    using V = typename property_detail::Unwrapped<property_detail::ValueOfResult<Result>>::type;
    static constexpr bool kOptional = property_detail::Unwrapped<property_detail::ValueOfResult<Result>>::kOptional;
    // A member's owner is the composite its parent holds, even when the
    // accessor was declared in one of that composite's bases: the parent
    // copies whole values of its own type into and out of owner buffers.
    using Owner = std::conditional_t<std::is_void_v<ParentReturnT>, typename property_detail::Accessor<GetFuncT>::Owner,
                                     std::remove_cvref_t<ParentReturnT>>;
    using BaseClass = PropertyT<V>;
    static constexpr bool kOfClass = std::is_void_v<ParentReturnT>;
    static constexpr bool kOwnerByRef = std::is_reference_v<ParentReturnT>;
    // Only an owner lent as a plain reference may be changed where it lies;
    // a const one is changed on a copy handed to its parent's setter.
    static constexpr bool kOwnerWritable =
        kOwnerByRef && !std::is_const_v<std::remove_reference_t<ParentReturnT>>;
    static constexpr bool kDataMember = std::is_member_object_pointer_v<GetFuncT>;
    static constexpr bool kComposite = property_detail::kIsComposite<V>;
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(PropertyDetailT<SetFuncT, GetFuncT, ParentReturnT>), BaseClass)

public:
    using EffectiveGetter = V (*)(Owner*);

    PropertyDetailT(const qk::ImmutableString& keyword, SetFuncT setter, GetFuncT getter, const char* ownerClass)
        : BaseClass(keyword, false, false, kOptional), setter(setter), getter(getter) {
        this->ownerClassName = qk::ImmutableString(ownerClass);
        this->displayName = keyword;
        if constexpr (!kOfClass) {
            // A member of an owner lent by address is read in place, and
            // written in place only when the owner is not const; a member of
            // a copy is reached only through its parent.
            this->directRead = kOwnerByRef ? 1 : 0;
            this->directWrite = kOwnerWritable ? 1 : 0;
        }
        if constexpr (kComposite) RegisterTypeT<V>::registerProperties(*this);
    }

    std::optional<V> getValueT(const PropertyContext& ctx, bool effective) const override {
        if constexpr (kOfClass) {
            return readFrom(static_cast<Owner*>(ctx.target), effective);
        } else {
            Owner storage{};
            Owner* owner = fetchOwner(ctx, effective, storage);
            return owner != nullptr ? readFrom(owner, effective) : std::nullopt;
        }
    }

private:
    std::optional<V> readFrom(Owner* owner, bool effective) const {
        if (effective && effectiveGetter != nullptr) return effectiveGetter(owner);
        decltype(auto) result = property_detail::callGet(getter, *owner);
        const V* value = property_detail::presentValue<V>(result);
        if (value == nullptr || this->isEmptyValue(*value)) return std::nullopt;
        return *value;
    }

public:
    void setValueT(const PropertyContext& ctx, const V& value) const override {
        if constexpr (kOfClass) {
            property_detail::callSet(setter, *static_cast<Owner*>(ctx.target), value);
        } else {
            PropertyContext parentCtx = parentContext(ctx);
            if (parentCtx.property == nullptr) return;
            if constexpr (kOwnerWritable) {
                // A lent owner is changed in place; handing it back to the
                // parent only tells the parent's owner of the change.
                Owner storage{};
                if (Owner* place = fetchOwner(ctx, false, storage); place != nullptr && place != &storage) {
                    property_detail::callSet(setter, *place, value);
                    parentCtx.property->setValueFromBuffer(parentCtx, place);
                    return;
                }
            }
            // Read, change and write back the whole owner value: the
            // parent's setter sees the old value beside the new one.
            Owner owner{};
            parentCtx.property->getValueToBuffer(parentCtx, &owner, false, false);
            property_detail::callSet(setter, owner, value);
            parentCtx.property->setValueFromBuffer(parentCtx, &owner);
        }
    }

    void clearValue(const PropertyContext& ctx) const override {
        if constexpr (kOfClass) {
            property_detail::callClear(setter, *static_cast<Owner*>(ctx.target));
        } else {
            // An optional member loses its value; a plain one is written back
            // as it was.
            Owner owner{};
            PropertyContext parentCtx = parentContext(ctx);
            if (parentCtx.property == nullptr) return;
            parentCtx.property->getValueToBuffer(parentCtx, &owner, false, false);
            if constexpr (kOptional) property_detail::callClear(setter, owner);
            parentCtx.property->setValueFromBuffer(parentCtx, &owner);
        }
    }

    int arraySize(const PropertyContext&) const override { return 1; }
    bool addArrayItem(const PropertyContext&) const override { return false; }

    bool getValueToBuffer(const PropertyContext& ctx, void* buffer, bool effective, bool inPlace) const override {
        if constexpr (kOfClass) {
            Owner* owner = static_cast<Owner*>(ctx.target);
            constexpr bool place = property_detail::kResultIsPlace<Result>;
            if (effective && effectiveGetter != nullptr && !(inPlace && place)) {
                *static_cast<V*>(buffer) = effectiveGetter(owner);
                return true;
            }
            decltype(auto) result = property_detail::callGet(getter, *owner);
            const V* stored = property_detail::presentValue<V>(result);
            if (stored == nullptr) return false;
            if (place && inPlace) *static_cast<const V**>(buffer) = stored;
            else *static_cast<V*>(buffer) = *stored;
            return true;
        } else {
            Owner storage{};
            const Owner* place = nullptr;
            if (!askParent(ctx, effective, inPlace, storage, place)) return false;
            Owner& owner = const_cast<Owner&>(*place);
            if (effective && effectiveGetter != nullptr) {
                *static_cast<V*>(buffer) = effectiveGetter(&owner);
            } else if constexpr (kDataMember) {
                const V* member = property_detail::presentValue<V>(owner.*getter);
                if (member == nullptr) return false;
                if (inPlace && place != &storage) *static_cast<const V**>(buffer) = member;
                else *static_cast<V*>(buffer) = *member;
            } else {
                decltype(auto) result = property_detail::callGet(getter, owner);
                const V* value = property_detail::presentValue<V>(result);
                if (value == nullptr) return false;
                *static_cast<V*>(buffer) = *value;
            }
            return true;
        }
    }

    void setValueFromBuffer(const PropertyContext& ctx, const void* buffer) const override {
        setValueT(ctx, *static_cast<const V*>(buffer));
    }

    bool treeWalkStart(const PropertyContext& ctx, const PropertyContext* chain, int count,
                       PropertyBase::TreeWalkOp op, void* data) const override {
        if (count <= 0) return false;
        V copy{};
        bool effective = op == PropertyBase::GetValue && static_cast<PropertyBase::GetValueData*>(data)->effective;
        if (!getValueToBuffer(ctx, &copy, effective, false)) return false;
        bool done = chain[count - 1].property->treeWalkAccess(&copy, chain, count, op, data);
        if constexpr (kOfClass) {
            if (done && (op == PropertyBase::SetValue || op == PropertyBase::SetFromVariant))
                property_detail::callSet(setter, *static_cast<Owner*>(ctx.target), copy);
        }
        return done;
    }

    bool treeWalkAccess(void* target, const PropertyContext* chain, int index, PropertyBase::TreeWalkOp op,
                        void* data) const override {
        if constexpr (kOfClass) {
            return false;
        } else {
            Owner& owner = *static_cast<Owner*>(target);
            if constexpr (!kComposite) {
                if (index == 1 && op == PropertyBase::GetValue && effectiveGetter != nullptr &&
                    static_cast<PropertyBase::GetValueData*>(data)->effective) {
                    using M = typename PropertyValueTraits<V>::Mapped;
                    *static_cast<M*>(static_cast<PropertyBase::GetValueData*>(data)->value) = M(effectiveGetter(&owner));
                    return true;
                }
            }
            V local{};
            V* value = &local;
            if constexpr (kDataMember) {
                auto& member = owner.*getter;
                if constexpr (kOptional) {
                    // An absent member can be neither read nor changed here.
                    if (!member) return absentOp(index, op, data);
                    value = &*member;
                } else {
                    value = &member;
                }
            } else {
                std::optional<V> read = readAccessor(owner);
                if (!read) return absentOp(index, op, data);
                local = *read;
            }
            bool done = index > 1 ? chain[index - 2].property->treeWalkAccess(value, chain, index - 1, op, data)
                                  : applyOp(*value, chain[0], op, data);
            if constexpr (!kDataMember) {
                if (done && (op == PropertyBase::SetValue || op == PropertyBase::SetFromVariant))
                    property_detail::callSet(setter, owner, local);
            }
            return done;
        }
    }

    void* getImmediateTarget(void* target, int) const override {
        if constexpr (!kOfClass && kDataMember) return &(static_cast<Owner*>(target)->*getter);
        else return nullptr;
    }

    EffectiveGetter effectiveGetter = nullptr;

private:
    std::optional<V> readAccessor(Owner& owner) const {
        decltype(auto) result = property_detail::callGet(getter, owner);
        const V* value = property_detail::presentValue<V>(result);
        if (value != nullptr) return *value;
        if constexpr (kOptional) return std::nullopt;
        else return V{};
    }

    static bool absentOp(int index, PropertyBase::TreeWalkOp op, void* data) {
        if (index != 1 || op != PropertyBase::ArraySize) return false;
        *static_cast<int*>(data) = 1;
        return true;
    }

    // The context one level up; a context that lost that level (it keeps only
    // one) falls back on the property's own parent link.
    PropertyContext parentContext(const PropertyContext& ctx) const {
        PropertyContext parentCtx = ctx.getParentContext();
        if (parentCtx.property == nullptr) parentCtx.property = this->parent;
        return parentCtx;
    }

    // The owner value of a member, from the context's immediate target or
    // from the parent property.
    Owner* fetchOwner(const PropertyContext& ctx, bool effective, Owner& storage) const {
        if (ctx.immediateTarget != nullptr) return static_cast<Owner*>(ctx.immediateTarget);
        const Owner* place = nullptr;
        if (!askParent(ctx, effective, true, storage, place)) return nullptr;
        return const_cast<Owner*>(place);
    }

    bool askParent(const PropertyContext& ctx, bool effective, bool inPlace, Owner& storage,
                   const Owner*& place) const {
        PropertyContext parentCtx = parentContext(ctx);
        const PropertyBase* parentProperty = parentCtx.property;
        if (parentProperty == nullptr) return false;
        if constexpr (kOwnerByRef) {
            if (inPlace && !effective) {
                const Owner* stored = nullptr;
                if (parentProperty->getValueToBuffer(parentCtx, &stored, false, true) && stored != nullptr) {
                    place = stored;
                    return true;
                }
                return false;
            }
            if (inPlace) {
                const Owner* stored = nullptr;
                if (parentProperty->getValueToBuffer(parentCtx, &stored, false, true) && stored != nullptr) {
                    place = stored;
                    return true;
                }
            }
            if (!parentProperty->getValueToBuffer(parentCtx, &storage, effective, false)) return false;
        } else {
            // A copy of the owner: the parent writes the value itself, never
            // the address of its stored one.
            if (!parentProperty->getValueToBuffer(parentCtx, &storage, effective, false)) return false;
        }
        place = &storage;
        return true;
    }

    bool applyOp(V& value, const PropertyContext& ctx, PropertyBase::TreeWalkOp op, void* data) const {
        switch (op) {
        case PropertyBase::ArraySize: *static_cast<int*>(data) = 1; return true;
        case PropertyBase::GetVariant:
            if (this->variantReadHook != nullptr && this->variantReadHook(ctx, *static_cast<ZRValue*>(data)))
                return true;
            if constexpr (kComposite) return false;
            else PropertyValueTraits<V>::toVariant(value, *static_cast<ZRValue*>(data));
            return true;
        case PropertyBase::SetFromVariant: {
            if (this->variantWriteHook != nullptr && this->variantWriteHook(ctx, *static_cast<const ZRValue*>(data)))
                return true;
            if constexpr (kComposite) {
                return false;
            } else {
                V read = value;
                VariantRead result = PropertyValueTraits<V>::fromVariant(*static_cast<const ZRValue*>(data), read);
                if (result == VariantRead::Refused) return false;
                value = read;
                return true;
            }
        }
        case PropertyBase::GetValue:
        case PropertyBase::SetValue:
            if constexpr (kComposite) {
                return false;
            } else {
                using M = typename PropertyValueTraits<V>::Mapped;
                if (op == PropertyBase::SetValue) {
                    value = V(*static_cast<const M*>(data));
                    return true;
                }
                auto* request = static_cast<PropertyBase::GetValueData*>(data);
                *static_cast<M*>(request->value) = M(value);
                return true;
            }
        }
        return false;
    }

    SetFuncT setter;
    GetFuncT getter;
};

// A property of a class, from a setter and a getter of the owner class.
template <class SetFuncT, class GetFuncT>
PropertyDetailT<SetFuncT, GetFuncT> makeProperty(const char* keyword, SetFuncT setter, GetFuncT getter,
                                                 const char* ownerClass = "ZRWidget") {
    return PropertyDetailT<SetFuncT, GetFuncT>(qk::ImmutableString(keyword), setter, getter, ownerClass);
}

// A member of a composite value: a data member, or a setter and a getter.
template <class ParentReturnT, class V, class T>
PropertyDetailT<V T::*, V T::*, ParentReturnT> makeSubProperty(const char* keyword, V T::*member,
                                                               const char* ownerClass) {
    return PropertyDetailT<V T::*, V T::*, ParentReturnT>(qk::ImmutableString(keyword), member, member, ownerClass);
}

template <class ParentReturnT, class SetFuncT, class GetFuncT>
PropertyDetailT<SetFuncT, GetFuncT, ParentReturnT> makeSubProperty(const char* keyword, SetFuncT setter,
                                                                   GetFuncT getter, const char* ownerClass) {
    return PropertyDetailT<SetFuncT, GetFuncT, ParentReturnT>(qk::ImmutableString(keyword), setter, getter,
                                                              ownerClass);
}

// Attaches a static sub-property to a composite: the flags that the parent
// lacks are cleared in it.
void attachSubProperty(MultiPropertyBase& parent, PropertyBase& sub);
// The same for several, in order.
void attachSubProperties(MultiPropertyBase& parent, std::initializer_list<PropertyBase*> subs);

} // namespace zr
