/*
 * Tests run-time type information built from per-class macros: type ids, names and levels, checked
 * casts, interface lookup, and object ownership in MessageData. The classes at the top form a
 * chain from TypedObject through Base and Middle to Leaf, with Sibling and Meter branching off it.
 * The tests query such objects, often through base pointers, and compare the answers with the
 * static ids of those classes.
 */
#include "zr/object/message_data.h"
#include "zr/object/typed_object.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A small hierarchy mirroring how framework classes take part: a chain of
// declaring classes, a sibling, a class that declares nothing and an interface.
class Visualizer {
    ZR_TYPED_INTERFACE(Visualizer)
public:
    virtual ~Visualizer() = default;
    virtual int channels() const = 0;
};

// No class here implements it, so it serves as the negative case for interface lookups.
class Other {
    ZR_TYPED_INTERFACE(Other)
};

class Base : public zr::TypedObject {
    ZR_TYPED_OBJECT(Base, zr::TypedObject)
};

class Middle : public Base {
    ZR_TYPED_OBJECT(Middle, Base)
};

class Leaf : public Middle {
    ZR_TYPED_OBJECT(Leaf, Middle)
};

class Sibling : public Base {
    ZR_TYPED_OBJECT(Sibling, Base)
};

// Has no declaring macro, so it inherits Middle's virtual answers and cannot be told from a Middle
// by its type id.
class Undeclared : public Middle {};

// Visualizer is a second base, registered by a macro of its own. The object macro names Middle
// alone, so the type chain does not contain the interface.
class Meter : public Middle, public Visualizer {
    ZR_TYPED_OBJECT(Meter, Middle)
    ZR_IMPLEMENTS_INTERFACE(Meter, Visualizer)
public:
    int channels() const override { return 2; }
};

TEST(TypedObject, IsOfTypeIdAcceptsOwnIdAndEveryAncestorOnly) {
    Leaf leaf;
    struct Case {
        void const* id;
        bool expected;
        char const* what;
    };
    Case const cases[] = {
        {Leaf::staticTypeId(), true, "own"},
        {Middle::staticTypeId(), true, "parent"},
        {Base::staticTypeId(), true, "grandparent"},
        {zr::TypedObject::staticTypeId(), true, "root"},
        {Sibling::staticTypeId(), false, "sibling"},
        {Meter::staticTypeId(), false, "cousin"},
        {Visualizer::staticTypeId(), false, "interface"},
        {nullptr, false, "null"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(leaf.isOfTypeId(c.id), c.expected);
    }
    // The chain runs upwards: an object of the root type is not a Base.
    zr::TypedObject root;
    EXPECT_TRUE(root.isOfTypeId(zr::TypedObject::staticTypeId()));
    EXPECT_FALSE(root.isOfTypeId(Base::staticTypeId()));
}

TEST(TypedObject, LevelsNamesAndIdsFollowTheChainRootFirst) {
    Leaf leaf;
    zr::TypedObject const& object = leaf;
    ASSERT_EQ(object.typeLevel(), 3);
    EXPECT_STREQ(object.className(), "Leaf");
    EXPECT_EQ(object.typeId(), Leaf::staticTypeId());

    // The level counts the steps below the root, so Leaf is at 3 and the lists need 3 + 1 entries.
    // The caller supplies the storage; with one entry fewer, Leaf's own entry would land past the
    // end.
    std::vector<char const*> names(object.typeLevel() + 1);
    std::vector<void const*> ids(object.typeLevel() + 1);
    object.classNameList(names.data());
    object.typeIdList(ids.data());
    std::vector<std::string> const expectedNames = {"TypedObject", "Base", "Middle", "Leaf"};
    std::vector<void const*> const expectedIds = {zr::TypedObject::staticTypeId(), Base::staticTypeId(),
                                                  Middle::staticTypeId(), Leaf::staticTypeId()};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], expectedNames[i]);
        EXPECT_EQ(ids[i], expectedIds[i]);
    }
}

TEST(TypedObject, ClassWithoutDeclarationsAnswersAsItsBase) {
    Undeclared object;
    EXPECT_EQ(object.typeId(), Middle::staticTypeId());
    EXPECT_STREQ(object.className(), "Middle");
    EXPECT_EQ(object.typeLevel(), 2);
    char const* names[3] = {};
    object.classNameList(names);
    EXPECT_STREQ(names[2], "Middle");
}

TEST(TypedObject, DistinctClassesHaveDistinctIds) {
    void const* ids[] = {zr::TypedObject::staticTypeId(), Base::staticTypeId(),
                         Middle::staticTypeId(),          Leaf::staticTypeId(),
                         Sibling::staticTypeId(),         Meter::staticTypeId(),
                         Visualizer::staticTypeId(),      Other::staticTypeId()};
    // Ids are addresses compared for equality, so two classes sharing one would pass for each
    // other in type checks.
    for (size_t i = 0; i < std::size(ids); ++i)
        for (size_t j = i + 1; j < std::size(ids); ++j)
            EXPECT_NE(ids[i], ids[j]) << i << " " << j;
}

TEST(TypedObject, TypedCastYieldsPointerOnlyForMatchingChain) {
    Leaf leaf;
    Sibling sibling;
    zr::TypedObject* asLeaf = &leaf;
    zr::TypedObject* asSibling = &sibling;
    // Sibling branches off at Base, so it casts to Base but gives null for Middle. A null pointer
    // casts to null.
    EXPECT_EQ(zr::typedCast<Middle>(asLeaf), static_cast<Middle*>(&leaf));
    EXPECT_EQ(zr::typedCast<Middle>(asSibling), nullptr);
    EXPECT_EQ(zr::typedCast<Base>(asSibling), static_cast<Base*>(&sibling));
    EXPECT_EQ(zr::typedCast<Leaf>(static_cast<zr::TypedObject*>(nullptr)), nullptr);
    zr::TypedObject const* constLeaf = &leaf;
    EXPECT_NE(zr::typedCast<Leaf>(constLeaf), nullptr);
}

TEST(TypedObject, InterfaceCastReturnsInterfacePartOnlyForImplementedInterface) {
    Meter meter;
    Leaf leaf;
    zr::TypedObject* object = &meter;

    Visualizer* visualizer = zr::interfaceCast<Visualizer>(object);
    ASSERT_NE(visualizer, nullptr);
    // The interface part sits at an offset of its own inside the object.
    EXPECT_EQ(visualizer, static_cast<Visualizer*>(&meter));
    EXPECT_EQ(visualizer->channels(), 2);

    EXPECT_EQ(zr::interfaceCast<Other>(object), nullptr);
    EXPECT_EQ(zr::interfaceCast<Visualizer>(static_cast<zr::TypedObject*>(&leaf)), nullptr);
    EXPECT_EQ(zr::interfaceCast<Visualizer>(static_cast<zr::TypedObject*>(nullptr)), nullptr);
    // The interface lookup does not answer to class ids, not even the object's own;
    // implementsInterface accepts those through the type chain.
    EXPECT_EQ(object->_castToInterface(object, Meter::staticTypeId()), nullptr);
}

TEST(TypedObject, ImplementsInterfaceFallsBackToTypeChain) {
    Meter meter;
    Leaf leaf;
    EXPECT_TRUE(meter.implementsInterface(Visualizer::staticTypeId()));
    EXPECT_TRUE(meter.implementsInterface(Meter::staticTypeId()));
    EXPECT_TRUE(meter.implementsInterface(Base::staticTypeId()));
    EXPECT_FALSE(meter.implementsInterface(Other::staticTypeId()));
    EXPECT_FALSE(leaf.implementsInterface(Visualizer::staticTypeId()));
    EXPECT_TRUE(leaf.implementsInterface(Leaf::staticTypeId()));
}

// Counts its own destructions so that a double delete or a leak shows.
class Payload : public zr::TypedObject {
    ZR_TYPED_OBJECT(Payload, zr::TypedObject)

public:
    explicit Payload(int* deletions) : deletions_(deletions) {}
    ~Payload() override { ++*deletions_; }

private:
    // Points to a counter owned by the test, which must outlive the payload because the destructor
    // writes to it.
    int* deletions_;
};

TEST(MessageData, StartsNullAndDeletesOwnedObjectsOnce) {
    int deletions = 0;
    auto* data = new zr::MessageData();
    EXPECT_TRUE(data->firstValue.isNull());
    EXPECT_TRUE(data->secondValue.isNull());
    EXPECT_EQ(data->typeLevel(), 1);
    EXPECT_STREQ(data->className(), "MessageData");
    EXPECT_TRUE(data->isOfTypeId(zr::TypedObject::staticTypeId()));

    data->firstValue.setObject(new Payload(&deletions));
    data->secondValue.setInt(7);
    zr::TypedObject* asObject = data;
    EXPECT_EQ(zr::typedCast<zr::MessageData>(asObject), data);
    // Deleting through the root type depends on a virtual destructor. The payload goes with the
    // value that owns it, and a count of exactly 1 rules out both a leak and a second delete.
    delete asObject;
    EXPECT_EQ(deletions, 1);
}

} // namespace
