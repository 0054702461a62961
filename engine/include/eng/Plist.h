#pragma once
// XML property lists (the data files, sprite sheets, particle settings).
// Reading gives a Value tree whose scalars are all text (see Value.h).
#include <cstdint>
#include <string>
#include <vector>

#include "eng/Value.h"

namespace eng {

// The root object of the file (normally a dictionary). A missing file gives
// an empty dictionary and no message (the caller knows whether that
// matters); a file that is not a readable plist gives an empty dictionary and
// one log line. The name is resolved through FileUtils.
Value readPlistFile(const std::string& path);
// The same, telling the caller whether the file was there and readable.
Value readPlistFile(const std::string& path, bool* readable);
Value readPlistData(const uint8_t* data, size_t size);
Value readPlistData(const std::vector<uint8_t>& data);
Value readPlistString(const std::string& xml);

// Writes `root` as an XML plist. Scalars keep the kind they were read or
// built with (string, integer, real, true/false); an empty value is written
// as an empty dictionary. The file is replaced crash-safely.
std::string writePlistToString(const Value& root);
bool writePlistFile(const Value& root, const std::string& path);

}  // namespace eng
