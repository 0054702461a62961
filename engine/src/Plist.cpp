/*
 * Converts between property list XML and Value trees. Reading goes through parse(), which loads
 * the XML, steps inside the plist element and descends recursively; a structural fault anywhere is
 * thrown up to parse(), logged once, and turns the whole result into an empty dictionary. Writing
 * walks the tree the other way and keeps each scalar's kind, so numbers and booleans come back as
 * what they were. Callers that must tell a broken file from an empty dictionary need the overload
 * with the readable flag.
 */
#include "eng/Plist.h"

#include <pugixml.hpp>
#include <sstream>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/StringUtils.h"

namespace eng {

namespace {

// A structural fault deep in the tree; caught once at the top so the whole
// file reads as empty with one log line.
struct PlistError {
    std::string what;
};

// All text of an element, CDATA included, as written.
std::string elementText(pugi::xml_node node) {
    // The parser splits mixed content into several nodes, so the pieces are joined in order.
    // Comments and nested elements contribute nothing.
    std::string text;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

// Declared ahead because readDict and readNode call each other.
Value readNode(pugi::xml_node node, int depth);

// Expects key and value elements in strict alternation and throws PlistError otherwise. Anything
// that isn't an element, such as a comment between a key and its value, is skipped.
Value readDict(pugi::xml_node node, int depth) {
    Value dict = Value::dict();
    pugi::xml_node child = node.first_child();
    auto nextElement = [](pugi::xml_node n) {
        while (n && n.type() != pugi::node_element) n = n.next_sibling();
        return n;
    };
    // The body moves child on to the value just read, so the step expression lands on the next
    // key.
    for (child = nextElement(child); child; child = nextElement(child.next_sibling())) {
        if (std::string_view(child.name()) != "key")
            throw PlistError{std::string("<") + child.name() + "> where a <key> belongs"};
        std::string key = elementText(child);
        pugi::xml_node value = nextElement(child.next_sibling());
        if (!value) throw PlistError{"key \"" + key + "\" has no value"};
        // Two keys in a row mean the first has no value. Accepting the second as a value would
        // shift every later pair by one.
        if (std::string_view(value.name()) == "key") throw PlistError{"key \"" + key + "\" has no value"};
        dict.set(key, readNode(value, depth + 1));
        child = value;
    }
    return dict;
}

// Turns one element into a Value by its tag. The root has depth 0 and each nested container adds
// one, so depth 200 is the last one accepted.
Value readNode(pugi::xml_node node, int depth) {
    // Deep nesting only comes from broken or hostile files; stop before the
    // stack does.
    if (depth > 200) throw PlistError{"nested too deeply"};
    std::string_view tag = node.name();
    if (tag == "dict") return readDict(node, depth);
    if (tag == "array") {
        Value array = Value::array();
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) array.push(readNode(child, depth + 1));
        return array;
    }
    // String text keeps its surrounding whitespace, since it may be meant; numbers are trimmed so
    // that line breaks around the digits don't matter. Numbers are passed on as text with their
    // kind and are not checked here.
    if (tag == "string") return Value(elementText(node), Value::Scalar::String);
    if (tag == "integer") return Value(StringUtils::trim(elementText(node)), Value::Scalar::Integer);
    if (tag == "real") return Value(StringUtils::trim(elementText(node)), Value::Scalar::Real);
    if (tag == "true") return Value(true);
    if (tag == "false") return Value(false);
    // Kept as written; nothing of ours reads them, but a file with them is
    // still a good file.
    if (tag == "date" || tag == "data") return Value(StringUtils::trim(elementText(node)), Value::Scalar::String);
    throw PlistError{"unknown element <" + std::string(tag) + ">"};
}

// readable, when given, becomes true only after the complete tree was read. It is the one way to
// tell a valid empty dictionary from a failure, as both return the same Value.
Value parse(const void* data, size_t size, const std::string& origin, bool* readable = nullptr) {
    if (readable) *readable = false;
    pugi::xml_document doc;
    // By default pugixml drops text made only of whitespace. The extra flag keeps it where it is
    // an element's sole child, so a string holding a single space survives.
    pugi::xml_parse_result result =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!result) {
        ENG_ERROR("plist %s is not readable XML: %s at offset %lld", origin.c_str(), result.description(),
                  (long long)result.offset);
        return Value::dict();
    }
    pugi::xml_node root = doc.document_element();
    // The plist wrapper is optional: a document whose root is directly a dict or array is read
    // too. Inside the wrapper only the first element counts.
    if (std::string_view(root.name()) == "plist") {
        root = root.first_child();
        while (root && root.type() != pugi::node_element) root = root.next_sibling();
    }
    // Reached for a plist element with no element inside.
    if (!root) {
        ENG_ERROR("plist %s holds no value", origin.c_str());
        return Value::dict();
    }
    // No PlistError leaves this function, and a partly built tree is thrown away with it.
    try {
        Value v = readNode(root, 0);
        if (readable) *readable = true;
        return v;
    } catch (const PlistError& e) {
        ENG_ERROR("plist %s is corrupt: %s", origin.c_str(), e.what.c_str());
        return Value::dict();
    }
}

void writeNode(pugi::xml_node parent, const Value& value) {
    switch (value.type()) {
        // An empty value still needs an element, because a key without one would make the file
        // unreadable to readDict.
        case Value::Type::None: parent.append_child("dict"); return;
        case Value::Type::Dict: {
            pugi::xml_node dict = parent.append_child("dict");
            // Key and value are written as neighbouring siblings, the pairing readDict depends on.
            for (const auto& [key, child] : value.asDict()) {
                dict.append_child("key").text().set(key.c_str());
                writeNode(dict, child);
            }
            return;
        }
        case Value::Type::Array: {
            pugi::xml_node array = parent.append_child("array");
            for (const Value& child : value.asArray()) writeNode(array, child);
            return;
        }
        // String stands for all scalars here; the second switch picks the element by the scalar's
        // kind.
        case Value::Type::String: break;
    }
    switch (value.scalarKind()) {
        // A boolean has no text: the element's name is its value.
        case Value::Scalar::Bool: parent.append_child(value.asBool() ? "true" : "false"); return;
        case Value::Scalar::Integer: parent.append_child("integer").text().set(value.asString().c_str()); return;
        case Value::Scalar::Real: parent.append_child("real").text().set(value.asString().c_str()); return;
        case Value::Scalar::String: {
            pugi::xml_node s = parent.append_child("string");
            // Empty text is written as <string />, which reads back as "".
            if (!value.asString().empty()) s.text().set(value.asString().c_str());
            return;
        }
    }
}

}  // namespace

Value readPlistData(const uint8_t* data, size_t size) {
    // Guards the parser against a null pointer, and gives empty input its own message.
    if (!data || size == 0) {
        ENG_ERROR("plist data is empty");
        return Value::dict();
    }
    return parse(data, size, "(data)");
}

Value readPlistData(const std::vector<uint8_t>& data) { return readPlistData(data.data(), data.size()); }

Value readPlistString(const std::string& xml) {
    return readPlistData(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
}

Value readPlistFile(const std::string& path) {
    // A missing file is the caller's to report (loaders show their own
    // message), so it is checked first and quietly, without the popup that
    // a failed read would show.
    FileUtils& files = FileUtils::getInstance();
    if (!files.isFileExist(path)) return Value::dict();
    std::vector<uint8_t> bytes;
    // The file can still fail to load after the existence check, which also yields an empty
    // dictionary.
    if (!files.getFileData(path, bytes)) return Value::dict();
    if (bytes.empty()) {
        ENG_ERROR("plist %s is an empty file", path.c_str());
        return Value::dict();
    }
    return parse(bytes.data(), bytes.size(), path);
}

// Unlike the overload above it doesn't check for existence first, so a missing file goes straight
// to getFileData. The flag is cleared before anything can return, so each early exit reports
// false.
Value readPlistFile(const std::string& path, bool* readable) {
    if (readable) *readable = false;
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance().getFileData(path, bytes)) return Value::dict();
    if (bytes.empty()) {
        ENG_ERROR("plist %s is an empty file", path.c_str());
        return Value::dict();
    }
    return parse(bytes.data(), bytes.size(), path, readable);
}

std::string writePlistToString(const Value& root) {
    // Nodes are saved in the order they are appended, so the declaration and doctype must come
    // before the plist element.
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeNode(plist, root);
    std::ostringstream out;
    // No indentation inside text: format_indent only indents between
    // elements, so string contents stay byte-exact.
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The full text is built in memory before the file is touched. Returns whether the write
// succeeded.
bool writePlistFile(const Value& root, const std::string& path) {
    return FileUtils::writeFileAtomically(path, writePlistToString(root));
}

}  // namespace eng
