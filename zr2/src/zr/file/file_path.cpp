/*
 * Brings path text into one canonical spelling and answers questions about it by comparing and
 * cutting bytes; only fileExists() and the special directories go through VirtualFileSystem. Text
 * given to constructors, setters, append() and setFromComponents() passes through normalize(), and
 * the query methods rely on its single '/' separators and folded '..' components. Changes build
 * the new text aside and then replace text_, so a view taken earlier must not be used after the
 * path changes.
 */
#include "zr/file/file_path.h"

#include "zr/file/virtual_file_system.h"

#include <cstring>
#include <string>

namespace zr {

namespace {

using namespace qk::literals;

// On this platform '\' is an ordinary character of a file name: reading it
// as a separator would make the path name another file on disk.
bool isSeparator(char c) {
    return c == '/';
}
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool hasDrivePrefix(std::string_view t) {
    return t.size() >= 2 && isAsciiLetter(t[0]) && t[1] == ':';
}

// Output buffer of the normaliser: on the stack for ordinary paths, on the
// heap only for long ones. The output is at most two bytes longer than the input.
class ScratchText {
public:
    // push() checks no bounds, so the capacity must cover everything that will be written. data_
    // points into this object's own stack_ or heap_, which is why an instance must not be copied.
    explicit ScratchText(size_t capacity) {
        if (capacity > sizeof(stack_)) {
            heap_.resize(capacity);
            data_ = heap_.data();
        }
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char back() const { return data_[size_ - 1]; }
    char& operator[](size_t i) { return data_[i]; }
    void push(char c) { data_[size_++] = c; }
    void push(std::string_view s) {
        std::memcpy(data_ + size_, s.data(), s.size());
        size_ += s.size();
    }
    void resize(size_t n) { size_ = n; }
    std::string_view view() const { return {data_, size_}; }

private:
    char stack_[1024];
    std::string heap_;
    char* data_ = stack_;
    size_t size_ = 0;
};

// Cuts the output back over one component for "..", never below the floor.
void removeLastComponent(ScratchText& out, size_t floor) {
    // Looks for a separator strictly after the floor; when none is left, a single component stands
    // there and all of it goes. With "/a/b" and floor 1 the slash at 2 gives "/a"; the next call
    // finds none and leaves "/".
    for (size_t p = out.size(); p-- > floor + 1;) {
        if (isSeparator(out[p])) {
            out.resize(p);
            return;
        }
    }
    out.resize(floor);
}

std::string_view fileNameOf(std::string_view text) {
    size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

} // namespace

// Works in one pass with the output as a stack of components: a name is pushed, '..' pops one.
// "/a/./b/../c/" grows to "/a/b", falls back to "/a" and ends as "/a/c/".
qk::ImmutableString FilePath::normalize(std::string_view t) {
    size_t const n = t.size();
    if (n == 0) return "."_is;
    ScratchText out(n + 3);
    size_t i = 0;
    if (hasDrivePrefix(t)) {
        out.push(t.substr(0, 2));
        i = 2;
    }
    bool const rooted = i < n && isSeparator(t[i]);
    size_t rootLength = 0;
    if (rooted) {
        out.push(t[i]);
        ++i;
        rootLength = out.size();
    }
    size_t floor = out.size();
    bool trailing = false;
    while (i < n) {
        char const c = t[i];
        if (isSeparator(c)) {
            ++i;
            // Set only by a separator that ends the input, so "a/" keeps its slash while "a/."
            // becomes "a".
            trailing = i == n;
            continue;
        }
        // Handling a final '.' first keeps the reads of t[i + 1] below in range.
        if (c == '.' && i + 1 == n) break;
        if (c == '.' && isSeparator(t[i + 1])) {
            ++i;
            continue;
        }
        if (c == '.' && t[i + 1] == '.' && (i + 2 == n || isSeparator(t[i + 2]))) {
            // At the root '..' has nothing to remove and is dropped, so "/../a" becomes "/a",
            // whereas "../../a" keeps both.
            if (out.size() > floor) {
                removeLastComponent(out, floor);
            } else if (!rooted) {
                // A leading ".." of a relative path stays and pins the floor.
                if (!out.empty()) out.push('/');
                out.push("..");
                floor = out.size();
            }
            i += 2;
            continue;
        }
        // No slash is added while the output is still empty or just the root, which already ends
        // in one.
        if (out.size() != rootLength) out.push('/');
        size_t end = i;
        while (end < n && !isSeparator(t[end]))
            ++end;
        out.push(t.substr(i, end - i));
        i = end;
    }
    // Components can cancel out entirely, as in "a/..".
    if (out.empty()) out.push('.');
    if (trailing && out.back() != '/') out.push('/');
    return qk::ImmutableString(out.view());
}

FilePath FilePath::fromVirtual(std::string_view text) {
    std::string slashed(text);
    // Has to precede normalisation, which splits at '/' only; "a\..\b" thus becomes "b".
    for (char& c : slashed)
        if (c == '\\') c = '/';
    return FilePath(std::string_view(slashed));
}

FilePath::FilePath() : text_("."_is) {}
FilePath::FilePath(char const* text) : text_(normalize(text ? std::string_view(text) : std::string_view())) {}
FilePath::FilePath(std::string_view text) : text_(normalize(text)) {}
FilePath::FilePath(qk::ImmutableString const& text) : text_(normalize(text.view())) {}
FilePath::FilePath(SpecialDirectory which)
    : text_(VirtualFileSystem::instance().getSpecialDirectory(which).text_) {}
FilePath::~FilePath() = default;

void FilePath::set(char const* text) {
    text_ = normalize(text ? std::string_view(text) : std::string_view());
}
void FilePath::set(std::string_view text) {
    text_ = normalize(text);
}
void FilePath::set(qk::ImmutableString const& text) {
    text_ = normalize(text.view());
}

void FilePath::clear() {
    if (!empty()) text_ = "."_is;
}

// Puts '/' before each component except a leading drive and leaves doubled slashes to normalize():
// {"a", "b"} gives "/a/b", {"C:", "a"} gives "C:/a".
void FilePath::setFromComponents(std::span<qk::ImmutableString const> components) {
    if (components.empty()) {
        text_ = qk::ImmutableString();
        return;
    }
    std::string joined;
    size_t first = 0;
    if (hasDrivePrefix(components[0].view())) {
        joined.append(components[0].view());
        first = 1;
    }
    for (size_t i = first; i < components.size(); ++i) {
        joined.push_back('/');
        joined.append(components[i].view());
    }
    if (first == 1 && components.size() == 1) joined.push_back('/');
    text_ = normalize(joined);
}

// The text may be a view of this path's own bytes, since text_ is replaced only after the joined
// string is complete. A '..' in it climbs: "/a/b" with "../c" gives "/a/c".
void FilePath::append(std::string_view text) {
    std::string joined;
    joined.reserve(size() + 1 + text.size());
    joined.append(view());
    joined.push_back('/');
    joined.append(text);
    text_ = normalize(joined);
}

void FilePath::getAbsolute(FilePath& out, FilePath const& base) const {
    if (isAbsolute()) {
        out = *this;
        return;
    }
    // Built in a separate object because out may be this path, as in makeAbsolute(), or base. The
    // outcome is absolute only if base is.
    FilePath result = base;
    result.append(view());
    out = result;
}

void FilePath::getAbsolute(FilePath& out) const {
    if (isAbsolute()) {
        out = *this;
        return;
    }
    getAbsolute(out, FilePath(SpecialDirectory::WorkingDirectory));
}

void FilePath::makeAbsolute(FilePath const& base) {
    if (!isAbsolute()) getAbsolute(*this, base);
}

void FilePath::makeAbsolute() {
    if (!isAbsolute()) getAbsolute(*this);
}

bool FilePath::isAbsolute() const {
    std::string_view t = view();
    if (!t.empty() && t[0] == '/') return true;
    return t.size() > 2 && hasDrivePrefix(t) && t[2] == '/';
}

bool FilePath::isRoot() const {
    std::string_view t = view();
    return t == "/" || (t.size() == 3 && hasDrivePrefix(t) && t[2] == '/');
}

std::string_view FilePath::getDirectory() const {
    std::string_view t = view();
    size_t slash = t.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : t.substr(0, slash + 1);
}

std::string_view FilePath::getParent() const {
    std::string_view t = view();
    // Dropping the closing slash makes "/a/b/" answer "/a/", just as "/a/b" does; getDirectory()
    // would return "/a/b/" whole.
    if (!t.empty() && t.back() == '/') t.remove_suffix(1);
    size_t slash = t.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : t.substr(0, slash + 1);
}

std::string_view FilePath::getFileNameView() const {
    return fileNameOf(view());
}

std::string_view FilePath::getBaseName() const {
    std::string_view name = getFileNameView();
    size_t dot = name.rfind('.');
    // A dot at the start marks no extension, so ".profile" is returned whole; "a.tar.gz" gives
    // "a.tar".
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

std::string_view FilePath::getFileExtension() const {
    return getFileExtension(getFileNameView());
}

// Expects a bare file name, because a dot in a folder name would count too. The answer includes
// the dot: ".gz" for "a.tar.gz".
std::string_view FilePath::getFileExtension(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return fileName.substr(dot);
}

std::vector<qk::ImmutableString> FilePath::burst() const {
    std::vector<qk::ImmutableString> parts;
    std::string_view t = view();
    // The root and "." both give no parts, and a leading '/' is not recorded, so the parts alone
    // do not tell "/a" from "a".
    if (t.empty() || t == "." || t == "/") return parts;
    size_t i = 0;
    if (hasDrivePrefix(t)) {
        i = t.size() > 2 && t[2] == '/' ? 3 : 2;
        parts.emplace_back(t.substr(0, i));
    } else if (t[0] == '/') {
        i = 1;
    }
    while (i < t.size()) {
        size_t end = t.find('/', i);
        if (end == std::string_view::npos) end = t.size();
        if (end > i) parts.emplace_back(t.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

bool FilePath::containsPath(FilePath const& other) const {
    std::string_view mine = view();
    std::string_view theirs = other.view();
    // A plain prefix test would let "/a" contain "/ab", so the match must also end at a component
    // boundary. A path contains itself.
    if (theirs.size() < mine.size() || theirs.substr(0, mine.size()) != mine) return false;
    return theirs.size() == mine.size() || theirs[mine.size()] == '/' ||
           (!mine.empty() && mine.back() == '/');
}

bool FilePath::containsChild(FilePath const& other) const {
    if (!containsPath(other)) return false;
    // Exactly one further component may remain, with or without a closing slash: "/a" has the
    // children "/a/b" and "/a/b/", but neither "/a/b/c" nor itself.
    std::string_view rest = other.view().substr(size());
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    if (rest.empty()) return false;
    size_t slash = rest.find('/');
    return slash == std::string_view::npos || slash == rest.size() - 1;
}

// Stricter than normalize(), which keeps a closing slash and '\'; both are refused here, as are
// drive paths. "/" alone passes.
bool FilePath::isNormalizedAbsolute(std::string_view text) {
    if (text.empty() || text[0] != '/') return false;
    if (text.size() > 1 && text.back() == '/') return false;
    if (text.find('\\') != std::string_view::npos) return false;
    if (text.size() == 1) return true;
    size_t i = 1;
    while (i <= text.size()) {
        size_t end = text.find('/', i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(i, end - i);
        if (part.empty() || part == "." || part == "..") return false;
        i = end + 1;
    }
    return true;
}

bool FilePath::fileExists() const {
    return !empty() && VirtualFileSystem::instance().fileExists(view());
}

void FilePath::addTrailingSlash() {
    if (text_.empty()) {
        text_ = "/"_is;
        return;
    }
    if (!hasTrailingSlash()) {
        std::string t(view());
        t.push_back('/');
        text_ = qk::ImmutableString(t);
    }
}

void FilePath::removeTrailingSlash() {
    // A root must keep its slash to stay absolute: "C:/" would otherwise become "C:".
    if (!hasTrailingSlash() || view() == "." || isRoot()) return;
    text_ = qk::ImmutableString(view().substr(0, size() - 1));
}

FilePath pathGetAbsolutePath(FilePath const& path, FilePath const& base) {
    if (path.isAbsolute()) return path;
    FilePath result = base;
    std::string_view text = path.view();
    // append() takes what follows the '~' as relative, so "~/x" on "/home/u" gives "/home/u/x".
    // FilePath::getAbsolute() keeps the '~' as an ordinary character.
    result.append(!text.empty() && text[0] == '~' ? text.substr(1) : text);
    return result;
}

FilePath pathGetAbsolutePath(FilePath const& path) {
    if (path.isAbsolute()) return path;
    return pathGetAbsolutePath(path, FilePath(SpecialDirectory::WorkingDirectory));
}

} // namespace zr
