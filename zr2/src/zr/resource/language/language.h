#pragma once

#include "qk/container/hash_table.h"
#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"

#include <string_view>

namespace zr {

class Logger;
class ZRNode;

Logger& systemLogger();

// The process's table of translated texts, keyed by the id of their key.
// Language files are resource text: each top-level line is a key and its text
// (a later line with the same key wins); deeper lines are ignored. UI thread
// only.
class Language {
public:
    static constexpr std::string_view kMissing = "<TRANSLATE!>";

    static Language& instance();

    Language() = default;
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // Adds the entries of a file; false and no change when it cannot be read.
    bool load(std::string_view path, Logger& logger = systemLogger());
    bool loadFromString(std::string_view text, Logger& logger = systemLogger());
    void addStringsFromNode(ZRNode& node);

    // The text for id, or "<TRANSLATE!>".
    qk::ImmutableString getString(ZRID id) const;
    qk::ImmutableString getString(ZRID id, const qk::ImmutableString& fallback) const;
    bool hasString(ZRID id) const;

    void clear();
    // Empties the table when the process environment shuts down.
    void finalize();

    // How often finalize ran; the process environment's tests check it.
    int finalizations = 0;

private:
    // Owns its texts: deletes them when they are removed.
    class Table : public qk::HashTable {
    protected:
        void deleteContent(void* content) override;
    };

    Table table;
};

} // namespace zr
