#pragma once

#include "qk/string/immutable_string.h"

#include <span>
#include <string_view>
#include <vector>

namespace zr {

enum class SpecialDirectory : int {
    None = 0,
    WorkingDirectory = 1,
    Executable = 2, // the running executable file itself, not its folder
    Temporary = 3,
    Home = 4,
    Desktop = 5,
    ApplicationSupport = 6,
};

// Immutable path. Every constructor that takes text runs normalize(), so
// spellings of the same path end up as identical bytes and == is a plain
// byte comparison. Copies share one buffer; c_str() is always terminated.
//
// Threads: value type; separate objects need no synchronisation.
class FilePath {
public:
    FilePath();
    FilePath(char const* text);
    FilePath(std::string_view text);
    FilePath(qk::ImmutableString const& text);
    explicit FilePath(SpecialDirectory which);
    FilePath(FilePath const&) = default;
    FilePath& operator=(FilePath const&) = default;
    FilePath(FilePath&&) noexcept = default;
    FilePath& operator=(FilePath&&) noexcept = default;
    ~FilePath();

    void set(char const* text);
    void set(std::string_view text);
    void set(qk::ImmutableString const& text);
    void set(FilePath const& other) { text_ = other.text_; }
    void clear();
    // Always yields an absolute path; no components gives the empty text.
    void setFromComponents(std::span<qk::ImmutableString const> components);

    // The argument is always taken as relative, also when it begins with '/'.
    void append(FilePath const& other) { append(other.view()); }
    void append(std::string_view text);
    void append(qk::ImmutableString const& text) { append(text.view()); }
    void append(char const* text) { append(std::string_view(text ? text : "")); }

    void getAbsolute(FilePath& out, FilePath const& base) const;
    void getAbsolute(FilePath& out) const;
    void makeAbsolute(FilePath const& base);
    void makeAbsolute();

    bool isAbsolute() const;
    bool isRoot() const;
    bool hasTrailingSlash() const { return !text_.empty() && text_[text_.size() - 1] == '/'; }
    bool empty() const { return text_.empty() || view() == "."; }

    // The views point into this path's text.
    std::string_view getDirectory() const;
    std::string_view getParent() const;
    std::string_view getFileNameView() const;
    std::string_view getBaseName() const;
    std::string_view getFileExtension() const;
    static std::string_view getFileExtension(std::string_view fileName);

    std::vector<qk::ImmutableString> burst() const;
    bool containsPath(FilePath const& other) const;
    bool containsChild(FilePath const& other) const;
    static bool isNormalizedAbsolute(std::string_view text);

    qk::ImmutableString stringWithPreferredSeparator() const { return text_; }
    bool fileExists() const;

    void addTrailingSlash();
    void removeTrailingSlash();

    qk::ImmutableString const& text() const { return text_; }
    std::string_view view() const { return text_.view(); }
    char const* c_str() const { return text_.data(); }
    size_t size() const { return text_.size(); }

    static qk::ImmutableString normalize(std::string_view text);
    // A path inside the memory and archive file systems, whose names may have
    // been written on other platforms: there '\' separates as '/' does.
    static FilePath fromVirtual(std::string_view text);

    friend bool operator==(FilePath const& a, FilePath const& b) { return a.view() == b.view(); }
    friend bool operator==(FilePath const& a, std::string_view b) { return a.view() == b; }

private:
    qk::ImmutableString text_;
};

// `path` itself when absolute; otherwise `base` with the path appended, where
// a leading '~' stands for the base.
FilePath pathGetAbsolutePath(FilePath const& path, FilePath const& base);
FilePath pathGetAbsolutePath(FilePath const& path);

} // namespace zr
