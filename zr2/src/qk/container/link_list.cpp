#include "qk/container/link_list.h"

namespace qk {

Link::~Link() {
    if (list != nullptr) list->remove(this);
}

LinkList::~LinkList() {
    removeAll();
    // Iterators that outlive the list become inert instead of dangling.
    while (iterators != nullptr) iterators->unregisterAndClear();
}

void LinkList::addFirst(Link* link) {
    link->list = this;
    link->next = head;
    if (head != nullptr) head->prev = link;
    head = link;
    if (tail == nullptr) tail = link;
    ++count;
}

void LinkList::addLast(Link* link) {
    link->list = this;
    link->prev = tail;
    if (tail != nullptr) tail->next = link;
    tail = link;
    if (head == nullptr) head = link;
    ++count;
}

void LinkList::addBefore(Link* link, Link* reference) {
    link->list = this;
    link->prev = reference->prev;
    link->next = reference;
    if (reference->prev != nullptr) reference->prev->next = link;
    else head = link;
    reference->prev = link;
    ++count;
}

void LinkList::addAfter(Link* link, Link* reference) {
    link->list = this;
    link->prev = reference;
    link->next = reference->next;
    if (reference->next != nullptr) reference->next->prev = link;
    else tail = link;
    reference->next = link;
    ++count;
}

void LinkList::remove(Link* link) {
    for (LinkListSafeIterator* it = iterators; it != nullptr; it = it->nextIterator) it->removeLink(link);
    if (link->next != nullptr) link->next->prev = link->prev;
    if (link->prev != nullptr) link->prev->next = link->next;
    if (head == link) head = link->next;
    if (tail == link) tail = link->prev;
    link->list = nullptr;
    link->prev = nullptr;
    link->next = nullptr;
    --count;
}

void LinkList::removeAll() {
    for (LinkListSafeIterator* it = iterators; it != nullptr; it = it->nextIterator) it->current = nullptr;
    Link* link = head;
    while (link != nullptr) {
        Link* following = link->next;
        link->list = nullptr;
        link->prev = nullptr;
        link->next = nullptr;
        link = following;
    }
    head = nullptr;
    tail = nullptr;
    count = 0;
}

int32_t LinkList::getPosition(const Link* link) const {
    if (link->next == nullptr) return count - 1;
    int32_t position = 0;
    for (const Link* walk = link->prev; walk != nullptr; walk = walk->prev) ++position;
    return position;
}

Link* LinkList::getLink(int32_t index) const {
    if (index < 0 || index >= count) return nullptr;
    // Walk from whichever end is nearer.
    if (2 * static_cast<int64_t>(index) < count) {
        Link* link = head;
        for (int32_t i = 0; i < index; ++i) link = link->next;
        return link;
    }
    Link* link = tail;
    for (int32_t i = count - 1; i > index; --i) link = link->prev;
    return link;
}

LinkListSafeIterator::LinkListSafeIterator(LinkList* list, Link* start, bool forward)
    : list(list), current(start), forward(forward) {
    listRegister();
}

LinkListSafeIterator::LinkListSafeIterator(const LinkListSafeIterator& other)
    : list(other.list), current(other.current), forward(other.forward) {
    listRegister();
}

LinkListSafeIterator& LinkListSafeIterator::operator=(const LinkListSafeIterator& other) {
    if (this == &other) return *this;
    if (list != other.list) {
        unregister();
        list = other.list;
        listRegister();
    }
    current = other.current;
    forward = other.forward;
    return *this;
}

LinkListSafeIterator::~LinkListSafeIterator() {
    unregister();
}

void LinkListSafeIterator::reset() {
    if (list == nullptr) {
        current = nullptr;
        return;
    }
    current = forward ? list->head : list->tail;
}

Link* LinkListSafeIterator::getAndStep() {
    Link* result = current;
    if (result != nullptr) current = forward ? result->next : result->prev;
    return result;
}

void LinkListSafeIterator::removeLink(const Link* link) {
    if (current == link) current = forward ? link->next : link->prev;
}

void LinkListSafeIterator::listRegister() {
    if (list == nullptr || registered) return;
    registered = true;
    prevIterator = nullptr;
    nextIterator = list->iterators;
    if (nextIterator != nullptr) nextIterator->prevIterator = this;
    list->iterators = this;
}

void LinkListSafeIterator::unregister() {
    if (!registered) return;
    registered = false;
    if (prevIterator != nullptr) prevIterator->nextIterator = nextIterator;
    if (nextIterator != nullptr) nextIterator->prevIterator = prevIterator;
    if (list->iterators == this) list->iterators = nextIterator;
    prevIterator = nullptr;
    nextIterator = nullptr;
}

void LinkListSafeIterator::unregisterAndClear() {
    unregister();
    list = nullptr;
    current = nullptr;
    forward = false;
}

} // namespace qk
