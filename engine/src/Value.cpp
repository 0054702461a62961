/*
 * Implements a tree-shaped value that is nothing, a string, an array or a dictionary, as told by
 * type_. Numbers and flags are kept as text and parsed again on each typed read. Reads of the
 * wrong kind answer shared empty objects instead of failing, while set and push turn an empty
 * value into the container they need and log a warning on any other mismatch.
 */
#include "eng/Value.h"

#include "eng/Log.h"
#include "eng/StringUtils.h"

namespace eng {

// The scalar kind only records what the text stood for; reads and comparisons here go by the text
// alone.
Value::Value(std::string text, Scalar kind) : type_(Type::String), scalar_(kind), text_(std::move(text)) {}
Value::Value(const char* text) : type_(Type::String), text_(text ? text : "") {}
Value::Value(double number)
    : type_(Type::String), scalar_(Scalar::Real), text_(StringUtils::doubleToString(number)) {}
Value::Value(bool flag) : type_(Type::String), scalar_(Scalar::Bool), text_(flag ? "1" : "0") {}
Value::Value(ValueVector array) : type_(Type::Array), array_(std::move(array)) {}
Value::Value(ValueMap dict) : type_(Type::Dict), dict_(std::move(dict)) {}

// One shared instance, built on first use, gives failed lookups something to refer to for the rest
// of the program. Chains such as v["a"]["b"] therefore work even when "a" is absent.
const Value& Value::empty() {
    static const Value none;
    return none;
}

const std::string& Value::asString() const {
    static const std::string nothing;
    return type_ == Type::String ? text_ : nothing;
}

int Value::asInt() const { return StringUtils::intValue(asString()); }
float Value::asFloat() const { return StringUtils::floatValue(asString()); }
double Value::asDouble() const { return StringUtils::doubleValue(asString()); }

bool Value::asBool() const {
    // Case and surrounding spaces are ignored, so " Yes " is true; other text counts as true when
    // it parses to a nonzero number, such as "0.5".
    std::string t = StringUtils::toLower(StringUtils::trim(asString()));
    if (t == "true" || t == "yes") return true;
    return StringUtils::doubleValue(t) != 0;
}

const Value& Value::operator[](const std::string& key) const {
    if (type_ != Type::Dict) return empty();
    auto it = dict_.find(key);
    return it == dict_.end() ? empty() : it->second;
}

const Value& Value::at(size_t index) const {
    if (type_ != Type::Array || index >= array_.size()) return empty();
    return array_[index];
}

bool Value::hasKey(const std::string& key) const { return type_ == Type::Dict && dict_.count(key) > 0; }

size_t Value::size() const {
    // Counts direct children only; a string answers 0, not its length.
    if (type_ == Type::Array) return array_.size();
    if (type_ == Type::Dict) return dict_.size();
    return 0;
}

const ValueMap& Value::asDict() const {
    static const ValueMap nothing;
    return type_ == Type::Dict ? dict_ : nothing;
}

const ValueVector& Value::asArray() const {
    static const ValueVector nothing;
    return type_ == Type::Array ? array_ : nothing;
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (type_ == Type::Dict)
        for (const auto& entry : dict_) out.push_back(entry.first);
    return out;
}

Value& Value::set(const std::string& key, Value value) {
    // Only a value holding nothing may change kind, so existing text or array contents are never
    // discarded by a stray set.
    if (type_ == Type::None) type_ = Type::Dict;
    if (type_ != Type::Dict) {
        ENG_WARN("Value::set(\"%s\") on a value that is not a dictionary", key.c_str());
        static Value scratch;
        // The caller still needs a reference to write through. This throwaway is shared by all
        // rejected calls and emptied each time, so earlier writes don't show up in the next one.
        scratch = Value();
        return scratch;
    }
    // Creates the entry when the key is new; otherwise the old value is replaced.
    Value& slot = dict_[key];
    slot = std::move(value);
    return slot;
}

Value& Value::push(Value value) {
    if (type_ == Type::None) type_ = Type::Array;
    if (type_ != Type::Array) {
        ENG_WARN("Value::push on a value that is not an array");
        static Value scratch;
        scratch = Value();
        return scratch;
    }
    array_.push_back(std::move(value));
    // The reference points into the array's storage, so a later push may invalidate it.
    return array_.back();
}

void Value::erase(const std::string& key) {
    if (type_ == Type::Dict) dict_.erase(key);
}

// Kinds must match first, then contents compare deeply. Scalars compare as text: true equals the
// string "1", but "1" and "1.0" differ.
bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::None: return true;
        case Type::String: return text_ == o.text_;
        case Type::Array: return array_ == o.array_;
        case Type::Dict: return dict_ == o.dict_;
    }
    return false;
}

// Builds readable text recursively, for example {"a": ["1", null]}. Numbers and flags appear
// quoted because they are stored as text, and quotes inside a string are not escaped.
std::string Value::describe() const {
    switch (type_) {
        case Type::None: return "null";
        case Type::String: return "\"" + text_ + "\"";
        case Type::Array: {
            std::string out = "[";
            for (size_t i = 0; i < array_.size(); ++i) out += (i ? ", " : "") + array_[i].describe();
            return out + "]";
        }
        case Type::Dict: {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, v] : dict_) {
                out += (first ? "\"" : ", \"") + k + "\": " + v.describe();
                first = false;
            }
            return out + "}";
        }
    }
    return "?";
}

}  // namespace eng
