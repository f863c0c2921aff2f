#include "resource_editor/inicpp.h"

#include "zr/file/replace_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace inicpp {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's lines, each with its own terminator (the last may have none).
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

std::string_view withoutTerminator(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    return line;
}

// A line written next to this one ends the same way ("\r\n" in a CRLF file).
std::string_view terminatorLike(std::string_view line) {
    return line.size() >= 2 && line.substr(line.size() - 2) == "\r\n" ? std::string_view("\r\n")
                                                                       : std::string_view("\n");
}

bool startsWithMark(std::string_view text) { return text.substr(0, kByteOrderMark.size()) == kByteOrderMark; }

// The reader drops one mark from the first line: a first line that starts
// with one of its own (a key beginning with it) gets a second in front.
void appendLine(std::string& out, bool fileHadMark, std::string_view line) {
    if (out.empty() && (fileHadMark || startsWithMark(line))) out.append(kByteOrderMark);
    out.append(line);
}

bool isAllowedHeader(std::string_view name) {
    return !name.empty() && name.find_first_of("[]=\r\n") == std::string_view::npos;
}

// A key line must read back as that key: not a comment, header or a line
// with another "=", and no line break may split a line in two.
bool keyReadsBack(std::string_view key) {
    return !key.empty() && key.front() != '#' && key.front() != ';' && key.front() != '[' &&
           key.find_first_of("=\r\n") == std::string_view::npos;
}

bool valueReadsBack(std::string_view value) { return value.find_first_of("\r\n") == std::string_view::npos; }

} // namespace

// ---- Values and sections ------------------------------------------------------------

ValueProxy& ValueProxy::operator=(std::string_view text) {
    if (text != value) set(text);
    value = std::string(text);
    return *this;
}

bool ValueProxy::set(std::string_view text) {
    if (text.empty() || key.empty() || from == nullptr) return false;
    parentHelper* owner = from->parent();
    parentHelper* manager = owner != nullptr ? owner->parent() : nullptr;
    return manager != nullptr && manager->set(sectionName, key, text, {});
}

ValueProxy section::operator[](std::string_view key) {
    ValueNode& node = values[std::string(key)];
    return ValueProxy(node.value, name, std::string(key), this);
}

void section::setValue(std::string_view key, std::string_view value, int line) {
    values[std::string(key)] = ValueNode{std::string(value), line};
}

int section::getEndSection() const {
    if (!name.empty() && values.empty()) return headerLine;
    int last = -1;
    for (const auto& [key, node] : values) last = std::max(last, node.line);
    return last;
}

const ValueNode* section::find(std::string_view key) const {
    auto it = values.find(std::string(key));
    return it != values.end() ? &it->second : nullptr;
}

section& ini::operator[](std::string_view name) {
    auto [it, added] = sections.try_emplace(std::string(name));
    if (added) it->second = section(std::string(name), -1, this);
    return it->second;
}

void ini::addSection(const section& s) { addSection(section(s)); }

void ini::addSection(section&& s) {
    std::string name = s.name;
    auto [it, added] = sections.try_emplace(std::move(name), std::move(s));
    if (added) {
        it->second.setParent(this);
        return;
    }
    for (auto& [key, node] : s.values) it->second.values.try_emplace(key, std::move(node));
}

const section* ini::find(std::string_view name) const {
    auto it = sections.find(std::string(name));
    return it != sections.end() ? &it->second : nullptr;
}

// ---- Reading ------------------------------------------------------------------------------

std::string IniManager::trimEdges(std::string_view text) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

void IniManager::parseText(std::string_view text, ini& out) {
    out.sections.clear();
    section current("", -1, &out);
    int lineNumber = 1;
    for (std::string_view raw : splitLines(text)) {
        std::string_view line = withoutTerminator(raw);
        // A byte order mark belongs to the file, not to its first line.
        if (lineNumber == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            line.remove_prefix(kByteOrderMark.size());
        const int number = lineNumber++;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            if (!current.values.empty() || !current.name.empty()) out.addSection(std::move(current));
            current = section(std::string(line.substr(1, close - 1)), number, &out);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        current.setValue(trimEdges(line.substr(0, equals)), trimEdges(line.substr(equals + 1)), number);
    }
    if (!current.values.empty()) out.addSection(std::move(current));
}

IniManager::IniManager(std::string filePath) : path(std::move(filePath)) {
    contents.setParent(this);
    parse();
}

section IniManager::operator[](std::string_view name) { return contents[name]; }

bool IniManager::readFile(std::string& out) const {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT; // a missing file reads as empty
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return ok;
}

bool IniManager::parse() {
    if (path.empty()) return true;
    std::string text;
    if (!readFile(text)) return false;
    parseText(text, contents);
    // As many as splitLines gives: a last line needs no line break.
    lineCount = int(std::count(text.begin(), text.end(), '\n')) + (text.empty() || text.back() == '\n' ? 0 : 1);
    return true;
}

// ---- Writing --------------------------------------------------------------------------------

bool IniManager::rewriteText(std::string_view text, const ini& parsed, std::string_view sectionName,
                             std::string_view key, std::string_view value, std::string_view comment,
                             std::string& out) {
    const std::string trimmedKey = trimEdges(key);
    const std::string trimmedValue = trimEdges(value);
    if (trimmedValue.empty() || !keyReadsBack(trimmedKey) || !valueReadsBack(trimmedValue)) return false;
    if (comment.find_first_of("\r\n") != std::string_view::npos) return false;
    const std::vector<std::string_view> lines = splitLines(text);
    auto entry = [&](std::string_view eol) {
        std::string s;
        if (!comment.empty()) {
            if (comment.front() != ';') s += ';';
            s.append(comment);
            s.append(eol);
        }
        s += trimmedKey;
        s += '=';
        s += trimmedValue;
        s.append(eol);
        return s;
    };
    // Every line but the last carries its terminator; before text goes
    // after the last line, it gets one.
    auto closeLastLine = [&] {
        if (!out.empty() && out.back() != '\n') out.append(lines.empty() ? "\n" : terminatorLike(lines.front()));
    };
    const std::string_view eolOfFile = lines.empty() ? std::string_view("\n") : terminatorLike(lines.front());
    out.clear();
    out.reserve(text.size() + trimmedKey.size() + trimmedValue.size() + comment.size() + 32);

    const section* target = parsed.find(sectionName);
    if (target != nullptr) {
        const ValueNode* node = target->find(trimmedKey);
        const int replaced = node != nullptr ? node->line : -1;
        const int after = node != nullptr ? -1 : target->getEndSection();
        bool placed = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int number = int(i) + 1;
            std::string_view line = lines[i];
            if (number == replaced) {
                const std::string_view eol = line.back() == '\n' ? terminatorLike(line) : std::string_view();
                std::string replacement = entry(eol.empty() ? std::string_view("\n") : eol);
                // The last line had no terminator: it still has none.
                if (eol.empty()) replacement.pop_back();
                appendLine(out, number == 1 && startsWithMark(line), replacement);
                placed = true;
                continue;
            }
            // A new comment replaces the one above the key.
            if (!comment.empty() && number + 1 == replaced && withoutTerminator(line).substr(0, 1) == ";") continue;
            out.append(line);
            if (number == after) {
                closeLastLine();
                out += entry(terminatorLike(line));
                placed = true;
            }
        }
        if (!placed) {
            closeLastLine();
            out += entry(eolOfFile);
        }
        return true;
    }
    if (sectionName.empty()) {
        std::string_view rest = text;
        const bool hadMark = startsWithMark(rest);
        if (hadMark) rest.remove_prefix(kByteOrderMark.size());
        appendLine(out, hadMark, entry(eolOfFile));
        out.append(rest);
        return true;
    }
    out.append(text);
    closeLastLine();
    if (isAllowedHeader(sectionName)) {
        const bool hadSections = std::any_of(parsed.sections.begin(), parsed.sections.end(),
                                             [](const auto& s) { return !s.first.empty(); });
        if (hadSections) out.append(eolOfFile);
        out += '[';
        out.append(sectionName);
        out += ']';
        out.append(eolOfFile);
    }
    appendLine(out, false, entry(eolOfFile));
    return true;
}

bool IniManager::set(std::string_view sectionName, std::string_view key, std::string_view value,
                     std::string_view comment) {
    if (path.empty()) return false;
    std::string text;
    // A file that cannot be read is never written over.
    if (!readFile(text)) return false;
    parseText(text, contents);
    std::string rewritten;
    if (!rewriteText(text, contents, sectionName, key, value, comment, rewritten)) return false;
    if (!zr::replaceFile(path, rewritten)) return false;
    parse();
    return true;
}

} // namespace inicpp
