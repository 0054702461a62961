#pragma once
// Texts in the device's language, read once from "jp.txt" on a Japanese
// device and from "en.txt" otherwise. A key the file does not translate is
// its own text.
//
// File format: entries  "key" = "text";  anything between an entry's
// semicolon and the next opening quote is skipped (line breaks, a BOM,
// notes without quotes). The last entry may end at the end of the file.
#include <map>
#include <string>

namespace VXSupports {

class VXLanguages {
public:
    static VXLanguages* curLanguages();
    virtual ~VXLanguages() = default;

    // The stored text when present and not empty; otherwise `key` itself
    // (the same pointer).
    const char* valueForString(const char* key) const;

    void initCurLanguage();
    void resetCurrentLanguage();

    // Parses `size` bytes of a language file into the table (entries with
    // the same key replace earlier ones).
    void parse(const char* data, size_t size);

    const std::map<std::string, std::string>& table() const { return table_; }

    // Tests only: forget the instance so the next call reads the file again.
    static void resetForTests();

    static constexpr size_t kEntryBufferSize = 10240;

protected:
    VXLanguages();

private:
    std::map<std::string, std::string> table_;
};

}  // namespace VXSupports
