#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace qk {

// Silent process exit: abort() if genCrashDiag, else exit(1). `message` is
// never printed; it only shows up in a debugger or core dump.
[[noreturn]] void report_fatal_error(const char* message, bool genCrashDiag = true);

// The header shared by every small vector. SizeT is 32-bit except for element
// types narrower than 4 bytes, where a 32-bit count would limit the byte size
// far below what the heap allows.
template <class SizeT>
class SmallVectorBase {
protected:
    void* data_;
    SizeT size_ = 0;
    SizeT capacity_;

    static constexpr size_t SizeTypeMax() { return static_cast<size_t>(static_cast<SizeT>(-1)); }

    SmallVectorBase() = delete;
    SmallVectorBase(void* firstEl, size_t totalCapacity)
        : data_(firstEl), capacity_(static_cast<SizeT>(totalCapacity)) {}

    // Fresh heap storage for at least minSize elements, following the growth
    // rule; copies nothing. The chosen capacity is stored in newCapacity.
    void* mallocForGrow(void* firstEl, size_t minSize, size_t elementSize, size_t& newCapacity);

    // Regrows storage of trivially copyable elements, keeping them.
    void grow_pod(void* firstEl, size_t minSize, size_t elementSize);

public:
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }

protected:
    // Stores n; constructs and destroys nothing.
    void set_size(size_t n) { size_ = static_cast<SizeT>(n); }
    void set_allocation_range(void* storage, size_t n) {
        data_ = storage;
        capacity_ = static_cast<SizeT>(n);
    }
};

template <class T>
using SmallVectorSizeType = std::conditional_t<sizeof(T) < 4 && sizeof(void*) >= 8, uint64_t, uint32_t>;

// Computes where the inline buffer of any SmallVector<T, N> begins: right
// behind the header, aligned for T.
template <class T, typename = void>
struct SmallVectorAlignmentAndSize {
    alignas(SmallVectorBase<SmallVectorSizeType<T>>) char base[sizeof(SmallVectorBase<SmallVectorSizeType<T>>)];
    alignas(T) char firstEl[sizeof(T)];
};

// Members that do not depend on whether T is trivially copyable.
template <typename T, typename = void>
class SmallVectorTemplateCommon : public SmallVectorBase<SmallVectorSizeType<T>> {
    using Base = SmallVectorBase<SmallVectorSizeType<T>>;

protected:
    void* getFirstEl() const {
        return const_cast<void*>(reinterpret_cast<const void*>(
            reinterpret_cast<const char*>(this) + offsetof(SmallVectorAlignmentAndSize<T>, firstEl)));
    }

    SmallVectorTemplateCommon(size_t size) : Base(getFirstEl(), size) {}

    void grow_pod(size_t minSize, size_t elementSize) { Base::grow_pod(getFirstEl(), minSize, elementSize); }

    // Puts the vector back on its inline buffer with nothing in it and no
    // room: a moved-from heap vector must not claim the inline room, whose
    // size this layer does not know.
    void resetToSmall() {
        this->data_ = getFirstEl();
        this->size_ = this->capacity_ = 0;
    }

    bool isReferenceToRange(const void* v, const void* first, const void* last) const {
        std::less<> lessThan;
        return !lessThan(v, first) && lessThan(v, last);
    }
    bool isReferenceToStorage(const void* v) const {
        return isReferenceToRange(v, this->begin(), this->begin() + this->capacity());
    }

    // Where an argument that may point into this vector will live once the
    // vector holds newSize elements. Growth moves the elements, so a
    // reference into the old storage is re-derived from its index.
    template <class U>
    static const T* reserveForParamAndGetAddressImpl(U* self, const T& elt, size_t newSize) {
        if (newSize <= self->capacity()) return &elt;
        bool referencesStorage = false;
        size_t index = 0;
        if (self->isReferenceToStorage(&elt)) {
            referencesStorage = true;
            index = static_cast<size_t>(&elt - self->begin());
        }
        self->grow(newSize);
        return referencesStorage ? self->begin() + index : &elt;
    }

public:
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;

    using Base::capacity;
    using Base::empty;
    using Base::size;

    // True while the elements live in the inline buffer (or, with no inline
    // room, before the first allocation).
    bool isSmall() const { return this->data_ == getFirstEl(); }

    iterator begin() { return static_cast<iterator>(this->data_); }
    const_iterator begin() const { return static_cast<const_iterator>(this->data_); }
    iterator end() { return begin() + size(); }
    const_iterator end() const { return begin() + size(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    size_t size_in_bytes() const { return size() * sizeof(T); }
    static constexpr size_t max_size() { return std::min(Base::SizeTypeMax(), size_t(-1) / sizeof(T)); }

    pointer data() { return begin(); }
    const_pointer data() const { return begin(); }

    reference operator[](size_t idx) { return begin()[idx]; }
    const_reference operator[](size_t idx) const { return begin()[idx]; }
    reference front() { return begin()[0]; }
    const_reference front() const { return begin()[0]; }
    reference back() { return end()[-1]; }
    const_reference back() const { return end()[-1]; }
};

// Element types that are not trivially copyable: each element gets its own
// constructor, move and destructor call.
template <typename T, bool = std::is_trivially_copyable_v<T>>
class SmallVectorTemplateBase : public SmallVectorTemplateCommon<T> {
    friend class SmallVectorTemplateCommon<T>;

protected:
    static constexpr bool TakesParamByValue = false;
    using ValueParamT = const T&;

    SmallVectorTemplateBase(size_t size) : SmallVectorTemplateCommon<T>(size) {}

    static void destroy_range(T* first, T* last) {
        while (first != last) {
            --last;
            last->~T();
        }
    }

    static const T& forward_value_param(const T& v) { return v; }

    template <typename It1, typename It2>
    static void uninitialized_move(It1 first, It1 last, It2 dest) {
        std::uninitialized_move(first, last, dest);
    }

    template <typename It1, typename It2>
    static void uninitialized_copy(It1 first, It1 last, It2 dest) {
        std::uninitialized_copy(first, last, dest);
    }

    // Regrows to hold at least minSize elements.
    void grow(size_t minSize = 0);

    T* mallocForGrow(size_t minSize, size_t& newCapacity) {
        return static_cast<T*>(SmallVectorBase<SmallVectorSizeType<T>>::mallocForGrow(
            this->getFirstEl(), minSize, sizeof(T), newCapacity));
    }

    // Move-constructs every element into newElts in ascending order, then
    // destroys the old ones last first.
    void moveElementsForGrow(T* newElts);

    void takeAllocationForGrow(T* newElts, size_t newCapacity) {
        if (!this->isSmall()) free(this->begin());
        this->set_allocation_range(newElts, newCapacity);
    }

    const T* reserveForParamAndGetAddress(const T& elt, size_t n = 1) {
        return this->reserveForParamAndGetAddressImpl(this, elt, this->size() + n);
    }
    T* reserveForParamAndGetAddress(T& elt, size_t n = 1) {
        return const_cast<T*>(this->reserveForParamAndGetAddressImpl(this, elt, this->size() + n));
    }

    // emplace_back with no spare capacity. Constructing the new element in
    // the new allocation before moving the old ones keeps arguments that
    // alias our own elements valid.
    template <typename... ArgTypes>
    T& growAndEmplaceBack(ArgTypes&&... args) {
        size_t newCapacity;
        T* newElts = mallocForGrow(this->size() + 1, newCapacity);
        ::new (static_cast<void*>(newElts + this->size())) T(std::forward<ArgTypes>(args)...);
        moveElementsForGrow(newElts);
        takeAllocationForGrow(newElts, newCapacity);
        this->set_size(this->size() + 1);
        return this->back();
    }

public:
    void push_back(const T& elt) {
        if (this->size() >= this->capacity()) {
            growAndEmplaceBack(elt);
            return;
        }
        ::new (static_cast<void*>(this->end())) T(elt);
        this->set_size(this->size() + 1);
    }

    void push_back(T&& elt) {
        if (this->size() >= this->capacity()) {
            growAndEmplaceBack(std::move(elt));
            return;
        }
        ::new (static_cast<void*>(this->end())) T(std::move(elt));
        this->set_size(this->size() + 1);
    }

    void pop_back() {
        this->set_size(this->size() - 1);
        this->end()->~T();
    }
};

template <typename T, bool TriviallyCopyable>
void SmallVectorTemplateBase<T, TriviallyCopyable>::grow(size_t minSize) {
    size_t newCapacity;
    T* newElts = mallocForGrow(minSize, newCapacity);
    moveElementsForGrow(newElts);
    takeAllocationForGrow(newElts, newCapacity);
}

template <typename T, bool TriviallyCopyable>
void SmallVectorTemplateBase<T, TriviallyCopyable>::moveElementsForGrow(T* newElts) {
    uninitialized_move(this->begin(), this->end(), newElts);
    destroy_range(this->begin(), this->end());
}

// Trivially copyable element types: moved with memory copies and grown with
// realloc.
template <typename T>
class SmallVectorTemplateBase<T, true> : public SmallVectorTemplateCommon<T> {
    friend class SmallVectorTemplateCommon<T>;

protected:
    // Small records are passed by value so that an argument taken from this
    // vector is read before the storage moves.
    static constexpr bool TakesParamByValue = sizeof(T) <= 2 * sizeof(void*);
    using ValueParamT = std::conditional_t<TakesParamByValue, T, const T&>;

    SmallVectorTemplateBase(size_t size) : SmallVectorTemplateCommon<T>(size) {}

    static void destroy_range(T*, T*) {}

    // A by-value parameter is a private copy, so inserting it needs no
    // aliasing checks.
    static ValueParamT forward_value_param(ValueParamT v) { return v; }

    template <typename It1, typename It2>
    static void uninitialized_move(It1 first, It1 last, It2 dest) {
        uninitialized_copy(first, last, dest);
    }

    template <typename It1, typename It2>
    static void uninitialized_copy(It1 first, It1 last, It2 dest) {
        if constexpr (std::is_pointer_v<It1> && std::is_pointer_v<It2> &&
                      std::is_same_v<std::remove_const_t<std::remove_pointer_t<It1>>, std::remove_pointer_t<It2>>) {
            if (first != last) memcpy(static_cast<void*>(&*dest), static_cast<const void*>(&*first), (last - first) * sizeof(T));
        } else {
            std::uninitialized_copy(first, last, dest);
        }
    }

    void grow(size_t minSize = 0) { this->grow_pod(minSize, sizeof(T)); }

    const T* reserveForParamAndGetAddress(const T& elt, size_t n = 1) {
        return this->reserveForParamAndGetAddressImpl(this, elt, this->size() + n);
    }
    T* reserveForParamAndGetAddress(T& elt, size_t n = 1) {
        return const_cast<T*>(this->reserveForParamAndGetAddressImpl(this, elt, this->size() + n));
    }

    // Builds the element before growing, so that arguments that refer into
    // this vector are read while they are still valid.
    template <typename... ArgTypes>
    T& growAndEmplaceBack(ArgTypes&&... args) {
        push_back(T(std::forward<ArgTypes>(args)...));
        return this->back();
    }

public:
    void push_back(ValueParamT elt) {
        const T* eltPtr = reserveForParamAndGetAddress(elt);
        memcpy(reinterpret_cast<void*>(this->end()), eltPtr, sizeof(T));
        this->set_size(this->size() + 1);
    }

    void pop_back() { this->set_size(this->size() - 1); }
};

// Everything independent of the inline capacity. Take SmallVectorImpl<T>&
// as a parameter to accept a small vector of any inline size.
template <typename T>
class SmallVectorImpl : public SmallVectorTemplateBase<T> {
    using SuperClass = SmallVectorTemplateBase<T>;

public:
    using iterator = typename SuperClass::iterator;
    using const_iterator = typename SuperClass::const_iterator;
    using reference = typename SuperClass::reference;
    using size_type = typename SuperClass::size_type;

protected:
    using SmallVectorTemplateBase<T>::TakesParamByValue;
    using ValueParamT = typename SuperClass::ValueParamT;

    explicit SmallVectorImpl(unsigned n) : SmallVectorTemplateBase<T>(n) {}

    void assignRemote(SmallVectorImpl&& rhs) {
        this->destroy_range(this->begin(), this->end());
        if (!this->isSmall()) free(this->begin());
        this->data_ = rhs.data_;
        this->size_ = rhs.size_;
        this->capacity_ = rhs.capacity_;
        rhs.resetToSmall();
    }

    ~SmallVectorImpl() {
        // Subclass has already destructed this vector's elements.
        if (!this->isSmall()) free(this->begin());
    }

public:
    SmallVectorImpl(const SmallVectorImpl&) = delete;

    void clear() {
        this->destroy_range(this->begin(), this->end());
        this->size_ = 0;
    }

    // Shrinks or grows to n elements; with ForOverwrite false the new
    // elements are value-initialised, otherwise default-initialised.
    template <bool ForOverwrite>
    void resizeImpl(size_type n) {
        if (n == this->size()) return;
        if (n < this->size()) {
            this->truncate(n);
            return;
        }
        if (this->capacity() < n) this->grow(n);
        for (auto it = this->end(), e = this->begin() + n; it != e; ++it) {
            if constexpr (ForOverwrite)
                ::new (static_cast<void*>(&*it)) T;
            else
                ::new (static_cast<void*>(&*it)) T();
        }
        this->set_size(n);
    }

    void resize(size_type n) { resizeImpl<false>(n); }
    void resize_for_overwrite(size_type n) { resizeImpl<true>(n); }

    void resize(size_type n, ValueParamT nv) {
        if (n == this->size()) return;
        if (n < this->size()) {
            this->truncate(n);
            return;
        }
        this->append(n - this->size(), nv);
    }

    // Drops the elements from n on; n must not exceed the size.
    void truncate(size_type n) {
        this->destroy_range(this->begin() + n, this->end());
        this->set_size(n);
    }

    void reserve(size_type n) {
        if (this->capacity() < n) this->grow(n);
    }

    void pop_back_n(size_type n) { truncate(this->size() - n); }

    [[nodiscard]] T pop_back_val() {
        T result = std::move(this->back());
        this->pop_back();
        return result;
    }

    void swap(SmallVectorImpl& rhs);

    // Appends a copy of [first, last).
    template <typename InIter,
              typename = std::enable_if_t<std::is_convertible_v<
                  typename std::iterator_traits<InIter>::iterator_category, std::input_iterator_tag>>>
    void append(InIter first, InIter last) {
        size_type numInputs = static_cast<size_type>(std::distance(first, last));
        this->reserve(this->size() + numInputs);
        this->uninitialized_copy(first, last, this->end());
        this->set_size(this->size() + numInputs);
    }

    void append(size_type numInputs, ValueParamT elt) {
        const T* eltPtr = this->reserveForParamAndGetAddress(elt, numInputs);
        std::uninitialized_fill_n(this->end(), numInputs, *eltPtr);
        this->set_size(this->size() + numInputs);
    }

    void append(std::initializer_list<T> il) { append(il.begin(), il.end()); }
    void append(const SmallVectorImpl& rhs) { append(rhs.begin(), rhs.end()); }

    void assign(size_type numElts, ValueParamT elt) {
        if (numElts > this->capacity()) {
            // The value may live in this vector; copy it before dropping all.
            T copy(elt);
            clear();
            this->grow(numElts);
            std::uninitialized_fill_n(this->begin(), numElts, copy);
            this->set_size(numElts);
            return;
        }
        std::fill_n(this->begin(), std::min(numElts, this->size()), elt);
        if (numElts > this->size())
            std::uninitialized_fill_n(this->end(), numElts - this->size(), elt);
        else if (numElts < this->size())
            this->destroy_range(this->begin() + numElts, this->end());
        this->set_size(numElts);
    }

    template <typename InIter,
              typename = std::enable_if_t<std::is_convertible_v<
                  typename std::iterator_traits<InIter>::iterator_category, std::input_iterator_tag>>>
    void assign(InIter first, InIter last) {
        clear();
        append(first, last);
    }

    void assign(std::initializer_list<T> il) {
        clear();
        append(il);
    }

    iterator erase(const_iterator ci) {
        iterator i = const_cast<iterator>(ci);
        iterator n = i;
        std::move(i + 1, this->end(), i);
        this->pop_back();
        return n;
    }

    iterator erase(const_iterator cs, const_iterator ce) {
        iterator s = const_cast<iterator>(cs);
        iterator e = const_cast<iterator>(ce);
        iterator n = s;
        iterator i = std::move(e, this->end(), s);
        this->destroy_range(i, this->end());
        this->set_size(static_cast<size_type>(i - this->begin()));
        return n;
    }

private:
    template <class ArgType>
    iterator insert_one_impl(iterator i, ArgType&& elt) {
        static_assert(std::is_same_v<std::remove_const_t<std::remove_reference_t<ArgType>>, T>,
                      "ArgType must be derived from T!");
        if (i == this->end()) {
            this->push_back(std::forward<ArgType>(elt));
            return this->end() - 1;
        }

        size_t index = static_cast<size_t>(i - this->begin());
        std::remove_reference_t<ArgType>* eltPtr = this->reserveForParamAndGetAddress(elt);
        i = this->begin() + index;

        ::new (static_cast<void*>(this->end())) T(std::move(this->back()));
        std::move_backward(i, this->end() - 1, this->end());
        this->set_size(this->size() + 1);

        // The value may have been one of the shifted elements; it is now one
        // place further on.
        static_assert(!TakesParamByValue || std::is_same_v<ArgType, T>, "ArgType must be 'T' when taking by value!");
        if (!TakesParamByValue && this->isReferenceToRange(eltPtr, i, this->end())) ++eltPtr;

        *i = std::forward<ArgType>(*eltPtr);
        return i;
    }

public:
    iterator insert(const_iterator i, T&& elt) { return insert_one_impl(const_cast<iterator>(i), std::move(elt)); }

    iterator insert(const_iterator i, const T& elt) {
        return insert_one_impl(const_cast<iterator>(i), this->forward_value_param(elt));
    }

    iterator insert(const_iterator ci, size_type numToInsert, ValueParamT elt);

    template <typename ItTy,
              typename = std::enable_if_t<std::is_convertible_v<
                  typename std::iterator_traits<ItTy>::iterator_category, std::input_iterator_tag>>>
    iterator insert(const_iterator ci, ItTy from, ItTy to);

    void insert(const_iterator i, std::initializer_list<T> il) { insert(i, il.begin(), il.end()); }

    template <typename... ArgTypes>
    reference emplace_back(ArgTypes&&... args) {
        if (this->size() >= this->capacity()) return this->growAndEmplaceBack(std::forward<ArgTypes>(args)...);
        ::new (static_cast<void*>(this->end())) T(std::forward<ArgTypes>(args)...);
        this->set_size(this->size() + 1);
        return this->back();
    }

    SmallVectorImpl& operator=(const SmallVectorImpl& rhs);
    SmallVectorImpl& operator=(SmallVectorImpl&& rhs);

    bool operator==(const SmallVectorImpl& rhs) const {
        return this->size() == rhs.size() && std::equal(this->begin(), this->end(), rhs.begin());
    }
    bool operator!=(const SmallVectorImpl& rhs) const { return !(*this == rhs); }
};

template <typename T>
void SmallVectorImpl<T>::swap(SmallVectorImpl<T>& rhs) {
    if (this == &rhs) return;

    if (!this->isSmall() && !rhs.isSmall()) {
        std::swap(this->data_, rhs.data_);
        std::swap(this->size_, rhs.size_);
        std::swap(this->capacity_, rhs.capacity_);
        return;
    }
    this->reserve(rhs.size());
    rhs.reserve(this->size());

    size_t numShared = std::min(this->size(), rhs.size());
    for (size_type i = 0; i != numShared; ++i) std::swap((*this)[i], rhs[i]);

    if (this->size() > rhs.size()) {
        size_t eltDiff = this->size() - rhs.size();
        this->uninitialized_copy(this->begin() + numShared, this->end(), rhs.end());
        rhs.set_size(rhs.size() + eltDiff);
        this->destroy_range(this->begin() + numShared, this->end());
        this->set_size(numShared);
    } else if (rhs.size() > this->size()) {
        size_t eltDiff = rhs.size() - this->size();
        this->uninitialized_copy(rhs.begin() + numShared, rhs.end(), this->end());
        this->set_size(this->size() + eltDiff);
        this->destroy_range(rhs.begin() + numShared, rhs.end());
        rhs.set_size(numShared);
    }
}

template <typename T>
typename SmallVectorImpl<T>::iterator SmallVectorImpl<T>::insert(const_iterator ci, size_type numToInsert,
                                                                 ValueParamT elt) {
    iterator i = const_cast<iterator>(ci);
    size_t insertElt = static_cast<size_t>(i - this->begin());

    if (i == this->end()) {
        append(numToInsert, elt);
        return this->begin() + insertElt;
    }

    if (numToInsert == 0) return i;
    const T* eltPtr = this->reserveForParamAndGetAddress(elt, numToInsert);
    i = this->begin() + insertElt;

    if (size_t(this->end() - i) >= numToInsert) {
        T* oldEnd = this->end();
        append(std::move_iterator<iterator>(this->end() - numToInsert), std::move_iterator<iterator>(this->end()));
        std::move_backward(i, oldEnd - numToInsert, oldEnd);
        if (!TakesParamByValue && i <= eltPtr && eltPtr < this->end()) eltPtr += numToInsert;
        std::fill_n(i, numToInsert, *eltPtr);
        return i;
    }

    T* oldEnd = this->end();
    this->set_size(this->size() + numToInsert);
    size_t numOverwritten = static_cast<size_t>(oldEnd - i);
    this->uninitialized_move(i, oldEnd, this->end() - numOverwritten);
    if (!TakesParamByValue && i <= eltPtr && eltPtr < this->end()) eltPtr += numToInsert;
    std::fill_n(i, numOverwritten, *eltPtr);
    std::uninitialized_fill_n(oldEnd, numToInsert - numOverwritten, *eltPtr);
    return i;
}

template <typename T>
template <typename ItTy, typename>
typename SmallVectorImpl<T>::iterator SmallVectorImpl<T>::insert(const_iterator ci, ItTy from, ItTy to) {
    iterator i = const_cast<iterator>(ci);
    size_t insertElt = static_cast<size_t>(i - this->begin());

    if (i == this->end()) {
        append(from, to);
        return this->begin() + insertElt;
    }

    size_t numToInsert = static_cast<size_t>(std::distance(from, to));
    if (numToInsert == 0) return i;
    reserve(this->size() + numToInsert);
    i = this->begin() + insertElt;

    if (size_t(this->end() - i) >= numToInsert) {
        T* oldEnd = this->end();
        append(std::move_iterator<iterator>(this->end() - numToInsert), std::move_iterator<iterator>(this->end()));
        std::move_backward(i, oldEnd - numToInsert, oldEnd);
        std::copy(from, to, i);
        return i;
    }

    // Fewer elements follow i than are inserted: the tail moves to its final
    // place, the range is assigned over the places it left and the rest of
    // the range is constructed behind the old end.
    T* oldEnd = this->end();
    this->set_size(this->size() + numToInsert);
    size_t numOverwritten = static_cast<size_t>(oldEnd - i);
    this->uninitialized_move(i, oldEnd, this->end() - numOverwritten);
    for (T* j = i; numOverwritten > 0; --numOverwritten) {
        *j = *from;
        ++j;
        ++from;
    }
    this->uninitialized_copy(from, to, oldEnd);
    return i;
}

template <typename T>
SmallVectorImpl<T>& SmallVectorImpl<T>::operator=(const SmallVectorImpl<T>& rhs) {
    if (this == &rhs) return *this;

    size_t rhsSize = rhs.size();
    size_t curSize = this->size();
    if (curSize >= rhsSize) {
        iterator newEnd = rhsSize ? std::copy(rhs.begin(), rhs.begin() + rhsSize, this->begin()) : this->begin();
        this->destroy_range(newEnd, this->end());
        this->set_size(rhsSize);
        return *this;
    }

    if (this->capacity() < rhsSize) {
        // The current elements would be overwritten anyway: drop them rather
        // than move them into the new storage.
        this->clear();
        curSize = 0;
        this->grow(rhsSize);
    } else if (curSize) {
        std::copy(rhs.begin(), rhs.begin() + curSize, this->begin());
    }

    this->uninitialized_copy(rhs.begin() + curSize, rhs.end(), this->begin() + curSize);
    this->set_size(rhsSize);
    return *this;
}

template <typename T>
SmallVectorImpl<T>& SmallVectorImpl<T>::operator=(SmallVectorImpl<T>&& rhs) {
    if (this == &rhs) return *this;

    if (!rhs.isSmall()) {
        this->assignRemote(std::move(rhs));
        return *this;
    }

    size_t rhsSize = rhs.size();
    size_t curSize = this->size();
    if (curSize >= rhsSize) {
        iterator newEnd = this->begin();
        if (rhsSize) newEnd = std::move(rhs.begin(), rhs.end(), newEnd);
        this->destroy_range(newEnd, this->end());
        this->set_size(rhsSize);
        rhs.clear();
        return *this;
    }

    if (this->capacity() < rhsSize) {
        this->clear();
        curSize = 0;
        this->grow(rhsSize);
    } else if (curSize) {
        std::move(rhs.begin(), rhs.begin() + curSize, this->begin());
    }

    this->uninitialized_move(rhs.begin() + curSize, rhs.end(), this->begin() + curSize);
    this->set_size(rhsSize);
    rhs.clear();
    return *this;
}

// The inline buffer, placed directly behind the header.
template <typename T, unsigned N>
struct SmallVectorStorage {
    alignas(T) char inlineElts[N * sizeof(T)];
};

// No inline room: the "inline buffer" is the end of the object, which the
// growth code guarantees no heap block ever has as its address.
template <typename T>
struct alignas(T) SmallVectorStorage<T, 0> {};

template <typename T>
struct CalculateSmallVectorDefaultInlinedElements {
    // Enough elements to fill about 64 bytes of the object, at least one.
    static constexpr size_t kPreferredSmallVectorSizeof = 64;
    static constexpr size_t kPreferredInlineBytes =
        kPreferredSmallVectorSizeof - sizeof(SmallVectorBase<SmallVectorSizeType<T>>);
    static constexpr size_t kNumElementsThatFit = kPreferredInlineBytes / sizeof(T);
    static constexpr size_t value = kNumElementsThatFit == 0 ? 1 : kNumElementsThatFit;
};

// A growable array that keeps up to N elements inside the object and moves
// to the heap only when it outgrows them.
template <typename T, unsigned N = CalculateSmallVectorDefaultInlinedElements<T>::value>
class SmallVector : public SmallVectorImpl<T>, SmallVectorStorage<T, N> {
public:
    SmallVector() : SmallVectorImpl<T>(N) {}

    ~SmallVector() { this->destroy_range(this->begin(), this->end()); }

    explicit SmallVector(size_t size) : SmallVectorImpl<T>(N) { this->resize(size); }

    SmallVector(size_t size, const T& value) : SmallVectorImpl<T>(N) { this->assign(size, value); }

    template <typename ItTy,
              typename = std::enable_if_t<std::is_convertible_v<
                  typename std::iterator_traits<ItTy>::iterator_category, std::input_iterator_tag>>>
    SmallVector(ItTy first, ItTy last) : SmallVectorImpl<T>(N) {
        this->append(first, last);
    }

    SmallVector(std::initializer_list<T> il) : SmallVectorImpl<T>(N) { this->append(il); }

    SmallVector(const SmallVector& rhs) : SmallVectorImpl<T>(N) {
        if (!rhs.empty()) SmallVectorImpl<T>::operator=(rhs);
    }

    SmallVector(SmallVector&& rhs) : SmallVectorImpl<T>(N) {
        if (!rhs.empty()) SmallVectorImpl<T>::operator=(std::move(rhs));
    }

    SmallVector(SmallVectorImpl<T>&& rhs) : SmallVectorImpl<T>(N) {
        if (!rhs.empty()) SmallVectorImpl<T>::operator=(std::move(rhs));
    }

    SmallVector& operator=(const SmallVector& rhs) {
        SmallVectorImpl<T>::operator=(rhs);
        return *this;
    }

    SmallVector& operator=(SmallVector&& rhs) {
        SmallVectorImpl<T>::operator=(std::move(rhs));
        return *this;
    }

    SmallVector& operator=(SmallVectorImpl<T>&& rhs) {
        SmallVectorImpl<T>::operator=(std::move(rhs));
        return *this;
    }

    SmallVector& operator=(std::initializer_list<T> il) {
        this->assign(il);
        return *this;
    }
};

extern template class SmallVectorBase<uint32_t>;
extern template class SmallVectorBase<uint64_t>;

} // namespace qk
