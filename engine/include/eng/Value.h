#pragma once
// A tree of data read from files: dictionaries, arrays and text. Every
// scalar is kept as text, exactly as the file wrote it (integers and reals
// as written, true as "1", false as "0"); the as* accessors convert on read.
// Asking for something that is not there gives the empty value, which reads
// as "" and 0, so lookups can be chained: v["rooms"][2]["cost"].asInt().
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

class Value;
using ValueMap = std::map<std::string, Value>;
using ValueVector = std::vector<Value>;

class Value {
public:
    enum class Type { None, String, Array, Dict };
    // What a scalar was in the file (or built from); only writers care.
    enum class Scalar { String, Integer, Real, Bool };

    Value() = default;
    Value(std::string text, Scalar kind = Scalar::String);  // NOLINT: implicit on purpose
    Value(const char* text);                                // NOLINT
    // Any integer type (so size_t and int64_t need no cast). bool has its own
    // constructor; a plain char is refused at compile time ('7' would read as
    // "55").
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                            !std::is_same_v<T, char>, int> = 0>
    Value(T number) : Value(integerText(number)) {}                // NOLINT
    Value(double number);                                   // NOLINT
    Value(bool flag);                                       // NOLINT
    Value(ValueVector array);                               // NOLINT
    Value(ValueMap dict);                                   // NOLINT

    static Value dict() { return Value(ValueMap{}); }
    static Value array() { return Value(ValueVector{}); }
    static const Value& empty();

    Type type() const { return type_; }
    Scalar scalarKind() const { return scalar_; }
    bool isNull() const { return type_ == Type::None; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isDict() const { return type_ == Type::Dict; }

    // Text of a scalar; "" for anything else.
    const std::string& asString() const;
    int asInt() const;  // like atoi
    float asFloat() const;   // like atof
    double asDouble() const;  // like atof
    // "1", "true" and "yes" (any case) and other non-zero numbers are true.
    bool asBool() const;

    // Dictionary lookup; the empty value when missing or not a dictionary.
    const Value& operator[](const std::string& key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string(key ? key : "")]; }
    // Array element; the empty value when out of range or not an array.
    const Value& at(size_t index) const;
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    const Value& operator[](T index) const {
        if constexpr (std::is_signed_v<T>) {
            if (index < 0) return empty();
        }
        return at(size_t(index));
    }
    bool hasKey(const std::string& key) const;

    // Elements of an array or entries of a dictionary; 0 otherwise.
    size_t size() const;
    const ValueMap& asDict() const;        // empty map unless a dictionary
    const ValueVector& asArray() const;    // empty vector unless an array
    std::vector<std::string> keys() const;  // sorted

    // Building. set/push turn an empty value into a dictionary/array; on a
    // value of another kind they log and do nothing (the answer is then a
    // throw-away value).
    Value& set(const std::string& key, Value value);
    Value& push(Value value);
    void erase(const std::string& key);

    bool operator==(const Value& o) const;  // compares types and text, not scalar kinds
    bool operator!=(const Value& o) const { return !(*this == o); }

    // Debug text, one line.
    std::string describe() const;

private:
    struct IntegerText {
        std::string text;
    };
    template <class T>
    static IntegerText integerText(T n) {
        return {std::to_string(n)};
    }
    Value(IntegerText integer) : type_(Type::String), scalar_(Scalar::Integer), text_(std::move(integer.text)) {}

    Type type_ = Type::None;
    Scalar scalar_ = Scalar::String;
    std::string text_;
    ValueVector array_;
    ValueMap dict_;
};

}  // namespace eng
