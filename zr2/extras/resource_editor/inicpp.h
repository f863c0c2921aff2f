#pragma once

#include <map>
#include <string>
#include <string_view>

// A reader and writer for small INI files that people also edit by hand.
// Writing one key re-reads the file first and rewrites it line by line, so
// comments, order, unknown keys and line endings survive (a file written
// with "\r\n" keeps them, a last line without a break stays so); the file is
// saved with zr::replaceFile, so a link stays a link, the permission bits
// stay, and the old file goes only once the new one is complete.
//
// Not thread-safe; the file is not locked against other writers.
namespace inicpp {

class ini;
class section;

class parentHelper {
public:
    virtual ~parentHelper() = default;
    virtual parentHelper* parent() const { return nullptr; }
    virtual void setParent(parentHelper* p) { (void)p; }
    virtual bool set(std::string_view sectionName, std::string_view key, std::string_view value,
                     std::string_view comment) {
        (void)sectionName, (void)key, (void)value, (void)comment;
        return true;
    }
};

// One value and the 1-based number of the line that holds it.
struct ValueNode {
    std::string value;
    int line = -1;
};

// A copy of one value that writes through to the file when assigned.
class ValueProxy {
public:
    ValueProxy(std::string value, std::string sectionName, std::string key, const section* from)
        : value(std::move(value)), sectionName(std::move(sectionName)), key(std::move(key)), from(from) {}

    operator std::string() const { return value; }
    const std::string& str() const { return value; }
    // Writes when the text differs from the value read.
    ValueProxy& operator=(std::string_view text);
    bool set(std::string_view text);

private:
    std::string value;
    std::string sectionName;
    std::string key;
    const section* from;
};

class section : public parentHelper {
public:
    section() = default;
    section(std::string name, int headerLine, parentHelper* owner)
        : name(std::move(name)), headerLine(headerLine), owner(owner) {}

    parentHelper* parent() const override { return owner; }
    void setParent(parentHelper* p) override { owner = p; }

    ValueProxy operator[](std::string_view key);
    void setValue(std::string_view key, std::string_view value, int line);
    // The line after which a new key of this section belongs; -1 for none.
    int getEndSection() const;
    bool hasKey(std::string_view key) const { return values.find(std::string(key)) != values.end(); }
    const ValueNode* find(std::string_view key) const;

    std::string name;
    std::map<std::string, ValueNode> values;
    int headerLine = -1;

private:
    parentHelper* owner = nullptr;
};

class ini : public parentHelper {
public:
    parentHelper* parent() const override { return owner; }
    void setParent(parentHelper* p) override { owner = p; }

    section& operator[](std::string_view name);
    bool isSectionExists(std::string_view name) const { return sections.find(std::string(name)) != sections.end(); }
    // A second section of a known name adds only the keys the first lacks.
    void addSection(const section& s);
    void addSection(section&& s);
    const section* find(std::string_view name) const;

    std::map<std::string, section> sections;

private:
    parentHelper* owner = nullptr;
};

class IniManager : public parentHelper {
public:
    explicit IniManager(std::string path);
    IniManager(const IniManager&) = delete;
    IniManager& operator=(const IniManager&) = delete;

    section operator[](std::string_view name);
    bool set(std::string_view sectionName, std::string_view key, std::string_view value,
             std::string_view comment) override;
    // Re-reads the file; false when it exists but cannot be read.
    bool parse();
    const ini& data() const { return contents; }
    const std::string& getPath() const { return path; }

    static std::string trimEdges(std::string_view text);
    // The same work on text in memory: reading it, and the whole text after
    // one key was written. False when key or value is empty after trimming
    // or would not read back as written (a key that starts a comment or a
    // header or holds "=", a line break in key, value or comment).
    static void parseText(std::string_view text, ini& out);
    static bool rewriteText(std::string_view text, const ini& parsed, std::string_view sectionName,
                            std::string_view key, std::string_view value, std::string_view comment,
                            std::string& out);

private:
    bool readFile(std::string& out) const;

    ini contents;
    std::string path;
    int lineCount = 0;
};

} // namespace inicpp
