#pragma once

// Our own isA/cast machinery, so the framework does not depend on RTTI.
// Each class is identified by the address of its TypeIdHelper<T>::typeId
// byte. Only compare ids within one run; never persist them, since the
// addresses change from build to build and run to run.
//
// A participating class puts ZR_TYPED_OBJECT(Class, Base) in its body. A class
// that leaves it out answers every type query as its base does. A class that
// implements an interface declared with ZR_TYPED_INTERFACE(I) adds
// ZR_IMPLEMENTS_INTERFACE(Class, I).

namespace zr {

namespace typed_oject_detail {
template <class T> struct TypeIdHelper { static char const typeId; };
template <class T> char const TypeIdHelper<T>::typeId = 0;
} // namespace typed_oject_detail

class TypedObject {
public:
    static constexpr int kTypeLevel = 0;
    static void const* staticTypeId() { return &typed_oject_detail::TypeIdHelper<TypedObject>::typeId; }
    static char const* staticClassName() { return "TypedObject"; }

    virtual ~TypedObject() = default;
    virtual void const* typeId() const;
    virtual bool isOfTypeId(void const* id) const;
    virtual char const* className() const;
    virtual int typeLevel() const;
    // Both lists need room for typeLevel() + 1 entries; the root comes first.
    virtual void classNameList(char const** out) const;
    virtual void typeIdList(void const** out) const;
    virtual bool implementsInterface(void const* id) const;
    // The object argument is not consulted; implementers answer for `this`.
    virtual void* _castToInterface(TypedObject const* object, void const* id) const;
};

// Down-cast that yields null unless the object is a T (or derived from it).
template <class T> T* typedCast(TypedObject* object) {
    if (object == nullptr || !object->isOfTypeId(T::staticTypeId())) return nullptr;
    return static_cast<T*>(object);
}

template <class T> T const* typedCast(TypedObject const* object) {
    if (object == nullptr || !object->isOfTypeId(T::staticTypeId())) return nullptr;
    return static_cast<T const*>(object);
}

// Yields the object's I part, or null when the object is null or lacks I.
template <class I> I* interfaceCast(TypedObject const* object) {
    if (object == nullptr) return nullptr;
    return static_cast<I*>(object->_castToInterface(object, I::staticTypeId()));
}

} // namespace zr

#define ZR_TYPED_OBJECT(Class, Base)                                                                         \
public:                                                                                                      \
    static constexpr int kTypeLevel = Base::kTypeLevel + 1;                                                  \
    static void const* staticTypeId() {                                                                      \
        return &::zr::typed_oject_detail::TypeIdHelper<Class>::typeId;                                       \
    }                                                                                                        \
    static char const* staticClassName() {                                                                   \
        return #Class;                                                                                       \
    }                                                                                                        \
    void const* typeId() const override {                                                                    \
        return staticTypeId();                                                                               \
    }                                                                                                        \
    bool isOfTypeId(void const* id) const override {                                                         \
        return id == staticTypeId() || Base::isOfTypeId(id);                                                 \
    }                                                                                                        \
    char const* className() const override {                                                                 \
        return staticClassName();                                                                            \
    }                                                                                                        \
    int typeLevel() const override {                                                                         \
        return kTypeLevel;                                                                                   \
    }                                                                                                        \
    void classNameList(char const** out) const override {                                                    \
        Base::classNameList(out);                                                                            \
        out[kTypeLevel] = staticClassName();                                                                 \
    }                                                                                                        \
    void typeIdList(void const** out) const override {                                                       \
        Base::typeIdList(out);                                                                               \
        out[kTypeLevel] = staticTypeId();                                                                    \
    }

// An interface is a plain abstract class with an id of its own.
#define ZR_TYPED_INTERFACE(Interface)                                                                        \
public:                                                                                                      \
    static void const* staticTypeId() {                                                                      \
        return &::zr::typed_oject_detail::TypeIdHelper<Interface>::typeId;                                   \
    }

#define ZR_IMPLEMENTS_INTERFACE(Class, Interface)                                                            \
public:                                                                                                      \
    bool implementsInterface(void const* id) const override {                                                \
        return id == Interface::staticTypeId() || isOfTypeId(id);                                            \
    }                                                                                                        \
    void* _castToInterface(::zr::TypedObject const*, void const* id) const override {                        \
        if (id != Interface::staticTypeId()) return nullptr;                                                 \
        return static_cast<Interface*>(const_cast<Class*>(this));                                            \
    }
