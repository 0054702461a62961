#pragma once
// The bridge to the phone host. The host is a Java class whose static
// methods the library calls by class path, method name and JNI signature;
// the host answers with callbacks into the library. One small interface,
// three backends: the real JNI one (JniBackend.h), the desktop host of the
// window build (DesktopHost.h) and the recording host for tests
// (RecordingHost.h). With no backend installed every method is missing.
//
// A call to a missing class or method has no effect and answers the neutral
// result of its return type: nothing, false, 0 or "".
#include <memory>
#include <string>
#include <vector>

namespace host {

// The host class every wrapper calls.
inline constexpr const char* kHostClass = "com/plinkar/tamez/template/QNJni";

// One argument of a host call. Strings are UTF-8; a null C string goes to
// the host as "".
class HostArg {
public:
    enum class Kind { String, Int, Bool, Float, Double };

    HostArg(const char* s) : kind_(Kind::String), s_(s ? s : "") {}
    HostArg(std::string s) : kind_(Kind::String), s_(std::move(s)) {}
    HostArg(int i) : kind_(Kind::Int), i_(i) {}
    HostArg(bool b) : kind_(Kind::Bool), b_(b) {}
    HostArg(float f) : kind_(Kind::Float), f_(f) {}
    HostArg(double d) : kind_(Kind::Double), d_(d) {}

    Kind kind() const { return kind_; }
    const std::string& str() const { return s_; }
    int i() const { return i_; }
    bool b() const { return b_; }
    float f() const { return f_; }
    double d() const { return d_; }

    // The JNI type letter this argument fills: 'L' for strings.
    char typeLetter() const;
    // Readable form for logs and test messages: "abc" quoted, 3, true, 1.5f, 2.5.
    std::string toString() const;

    friend bool operator==(const HostArg& a, const HostArg& b);

private:
    Kind kind_;
    std::string s_;
    int i_ = 0;
    bool b_ = false;
    float f_ = 0;
    double d_ = 0;
};

using HostArgs = std::vector<HostArg>;

enum class HostResultType { Void, Bool, Int, String };

struct HostResult {
    HostResultType type = HostResultType::Void;
    bool found = false;  // false: the class or method is missing (or the call was refused)
    bool b = false;
    int i = 0;
    std::string s;

    static HostResult neutral(HostResultType type) {
        HostResult r;
        r.type = type;
        return r;
    }
};

// A parsed JNI method signature, limited to what the bridge carries:
// parameters Z, I, F, D and java.lang.String; results V, Z, I and
// java.lang.String.
struct Signature {
    std::vector<char> params;  // 'Z', 'I', 'F', 'D', 'L' (String)
    HostResultType result = HostResultType::Void;
};

// False (and `out` untouched) for a malformed or unsupported signature.
bool parseSignature(const std::string& signature, Signature& out);
// True when `args` fill `sig`'s parameters exactly (count and kinds).
bool argsMatch(const Signature& sig, const HostArgs& args);

class HostBackend {
public:
    virtual ~HostBackend() = default;
    // Calls the static method. The result type comes from the signature's
    // return type. A malformed signature or arguments that do not fit it are
    // logged and answer the neutral result without calling anything.
    virtual HostResult call(const std::string& className, const std::string& method, const std::string& signature,
                            const HostArgs& args) = 0;
    // Whether the class has the static method (no call is made).
    virtual bool hasMethod(const std::string& className, const std::string& method,
                           const std::string& signature) = 0;
};

// Every method missing.
class NullHostBackend : public HostBackend {
public:
    HostResult call(const std::string& className, const std::string& method, const std::string& signature,
                    const HostArgs& args) override;
    bool hasMethod(const std::string&, const std::string&, const std::string&) override { return false; }
};

// --- the installed backend (frame loop only) --------------------------------------
// nullptr installs the null backend.
void setBackend(std::unique_ptr<HostBackend> backend);
HostBackend& getBackend();

// Calls on the host class through the installed backend.
void callVoid(const std::string& method, const std::string& signature, const HostArgs& args = {});
bool callBool(const std::string& method, const std::string& signature, const HostArgs& args = {});
int callInt(const std::string& method, const std::string& signature, const HostArgs& args = {});
std::string callString(const std::string& method, const std::string& signature, const HostArgs& args = {});
HostResult call(const std::string& method, const std::string& signature, const HostArgs& args = {});

// Checks the signature and arguments shared by every backend: the result
// type on success, else logs and answers false.
bool prepareCall(const std::string& method, const std::string& signature, const HostArgs& args, Signature& sig);

}  // namespace host
