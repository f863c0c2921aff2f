#pragma once

#include <cstdint>

namespace qk {

class LinkList;
class LinkListSafeIterator;

// Base of every object that can sit in a LinkList. The node fields live in
// the object itself, so listing never allocates. A link that is destroyed
// while listed takes itself out of its list first, so either side may go
// away first.
class Link {
public:
    Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    ~Link();

    LinkList* getList() const { return list; }
    Link* getPrev() const { return prev; }
    Link* getNext() const { return next; }

private:
    friend class LinkList;
    friend class LinkListSafeIterator;
    LinkList* list = nullptr;
    Link* prev = nullptr;
    Link* next = nullptr;
};

// Doubly linked list of Links. Safe iterators registered on the list are
// stepped past a link before it is unlinked, so walks survive removals.
// One thread only.
class LinkList {
public:
    LinkList() = default;
    LinkList(const LinkList&) = delete;
    LinkList& operator=(const LinkList&) = delete;
    ~LinkList();

    void addFirst(Link* link);
    void addLast(Link* link);
    void addBefore(Link* link, Link* reference);
    void addAfter(Link* link, Link* reference);
    void remove(Link* link);
    void removeAll();

    int32_t getPosition(const Link* link) const;
    Link* getLink(int32_t index) const;

    Link* getHead() const { return head; }
    Link* getTail() const { return tail; }
    int32_t getCount() const { return count; }
    bool isEmpty() const { return head == nullptr; }

private:
    friend class LinkListSafeIterator;
    Link* head = nullptr;
    Link* tail = nullptr;
    LinkListSafeIterator* iterators = nullptr;
    int32_t count = 0;
};

// Iterator that stays valid while links (including the one it stands on)
// are removed from its list, and goes inert if the list is destroyed.
class LinkListSafeIterator {
public:
    LinkListSafeIterator() = default;
    LinkListSafeIterator(LinkList* list, Link* start, bool forward);
    LinkListSafeIterator(const LinkListSafeIterator& other);
    LinkListSafeIterator& operator=(const LinkListSafeIterator& other);
    ~LinkListSafeIterator();

    void reset();
    Link* getAndStep();
    void removeLink(const Link* link);

    void listRegister();
    void unregister();
    void unregisterAndClear();

    LinkList* getList() const { return list; }
    Link* getCurrent() const { return current; }
    bool isForward() const { return forward; }

private:
    friend class LinkList;
    LinkList* list = nullptr;
    Link* current = nullptr;
    LinkListSafeIterator* prevIterator = nullptr;
    LinkListSafeIterator* nextIterator = nullptr;
    bool forward = false;
    // Kept apart from list so that an iterator that left the chain never
    // touches a list that may be gone by the time it is destroyed.
    bool registered = false;
};

// Plain typed walk over a list of T-derived links. Not registered with the
// list: nothing may be removed while one of these walks.
template <typename TPtr>
class LinkListIteratorOf {
public:
    LinkListIteratorOf() = default;
    LinkListIteratorOf(TPtr element, bool forward) : current(element), forward(forward) {}

    TPtr operator*() const { return current; }
    TPtr get() const { return current; }

    LinkListIteratorOf& operator++() {
        Link* link = forward ? current->getNext() : current->getPrev();
        current = static_cast<TPtr>(link);
        return *this;
    }

    bool operator==(const LinkListIteratorOf& other) const = default;

private:
    TPtr current = nullptr;
    bool forward = true;
};

// A LinkList that owns its elements and deletes them, head first, when it is
// destroyed. T must derive from Link and have a virtual destructor.
template <typename T>
class LinkListAutoDeleteOf : public LinkList {
public:
    LinkListAutoDeleteOf() = default;
    ~LinkListAutoDeleteOf() {
        while (Link* link = getHead()) {
            remove(link);
            delete static_cast<T*>(link);
        }
    }

    T* first() const { return static_cast<T*>(getHead()); }
    T* last() const { return static_cast<T*>(getTail()); }
};

} // namespace qk
