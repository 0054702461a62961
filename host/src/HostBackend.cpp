/*
 * Routes calls by method name and JNI-style signature to one installed backend and turns the
 * answers into plain values. The typed helpers pass through call(), which adds the host class name
 * and asks the current backend. Until another is installed, that is a NullHostBackend, which
 * reports methods as missing. The signature parser and argument check here are shared by the
 * backends, so they agree on what a valid call is.
 */
#include "host/HostBackend.h"

#include <cstdio>

#include "eng/Log.h"

namespace host {

// The letters match those parseSignature stores in params, where 'L' is short for the full String
// descriptor. argsMatch relies on the two agreeing.
char HostArg::typeLetter() const {
    switch (kind_) {
        case Kind::String: return 'L';
        case Kind::Int: return 'I';
        case Kind::Bool: return 'Z';
        case Kind::Float: return 'F';
        case Kind::Double: return 'D';
    }
    return '?';
}

std::string HostArg::toString() const {
    char buf[64];
    switch (kind_) {
        case Kind::String: return "\"" + s_ + "\"";
        case Kind::Int: return std::to_string(i_);
        case Kind::Bool: return b_ ? "true" : "false";
        case Kind::Float: snprintf(buf, sizeof buf, "%gf", static_cast<double>(f_)); return buf;
        case Kind::Double: snprintf(buf, sizeof buf, "%g", d_); return buf;
    }
    return "?";
}

// Values of different kinds are never equal: Int 1 differs from Bool true, and Float 1 from Double
// 1.
bool operator==(const HostArg& a, const HostArg& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case HostArg::Kind::String: return a.s_ == b.s_;
        case HostArg::Kind::Int: return a.i_ == b.i_;
        case HostArg::Kind::Bool: return a.b_ == b.b_;
        case HostArg::Kind::Float: return a.f_ == b.f_;
        case HostArg::Kind::Double: return a.d_ == b.d_;
    }
    return false;
}

bool parseSignature(const std::string& signature, Signature& out) {
    static const std::string kString = "Ljava/lang/String;";
    Signature sig;
    size_t i = 0;
    if (signature.empty() || signature[i] != '(') return false;
    ++i;
    while (i < signature.size() && signature[i] != ')') {
        const char c = signature[i];
        if (c == 'Z' || c == 'I' || c == 'F' || c == 'D') {
            sig.params.push_back(c);
            ++i;
        } else if (signature.compare(i, kString.size(), kString) == 0) {
            sig.params.push_back('L');
            i += kString.size();
        } else {
            return false;
        }
    }
    if (i >= signature.size()) return false;  // no ')'
    ++i;
    const std::string ret = signature.substr(i);
    if (ret == "V") sig.result = HostResultType::Void;
    else if (ret == "Z") sig.result = HostResultType::Bool;
    else if (ret == "I") sig.result = HostResultType::Int;
    else if (ret == kString) sig.result = HostResultType::String;
    else return false;
    out = std::move(sig);
    return true;
}

// The match is exact, with no conversion: an Int argument doesn't fit an 'F' parameter.
bool argsMatch(const Signature& sig, const HostArgs& args) {
    if (sig.params.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].typeLetter() != sig.params[i]) return false;
    return true;
}

// Backends run this before they touch any argument. When only the arguments fail to fit, sig is
// already filled in, so callers must go by the return value.
bool prepareCall(const std::string& method, const std::string& signature, const HostArgs& args, Signature& sig) {
    if (!parseSignature(signature, sig)) {
        ENG_WARN("host: %s has an unsupported signature %s; not called", method.c_str(), signature.c_str());
        return false;
    }
    if (!argsMatch(sig, args)) {
        ENG_WARN("host: the arguments of %s do not fit %s; not called", method.c_str(), signature.c_str());
        return false;
    }
    return true;
}

static HostResultType resultTypeOf(const std::string& signature) {
    Signature sig;
    return parseSignature(signature, sig) ? sig.result : HostResultType::Void;
}

// Still answers with the type the signature names, so a caller that looks at the type sees what it
// would get from a real host.
HostResult NullHostBackend::call(const std::string& className, const std::string& method,
                                 const std::string& signature, const HostArgs& args) {
    ENG_DEBUG("host: no host; %s.%s%s missing", className.c_str(), method.c_str(), signature.c_str());
    return HostResult::neutral(resultTypeOf(signature));
}

namespace {
// Built on first use, so a call made during static initialisation already finds a backend.
std::unique_ptr<HostBackend>& installed() {
    static std::unique_ptr<HostBackend> backend = std::make_unique<NullHostBackend>();
    return backend;
}
}  // namespace

// A null pointer installs the null backend, which keeps getBackend() free to dereference. The old
// backend is destroyed here, so references to it end with this call.
void setBackend(std::unique_ptr<HostBackend> backend) {
    installed() = backend ? std::move(backend) : std::make_unique<NullHostBackend>();
}

HostBackend& getBackend() { return *installed(); }

HostResult call(const std::string& method, const std::string& signature, const HostArgs& args) {
    return getBackend().call(kHostClass, method, signature, args);
}

void callVoid(const std::string& method, const std::string& signature, const HostArgs& args) {
    call(method, signature, args);
}

// False can mean a missing method, a signature with another result type, or a real false. Use
// call() and look at found where the difference matters.
bool callBool(const std::string& method, const std::string& signature, const HostArgs& args) {
    HostResult r = call(method, signature, args);
    return r.found && r.type == HostResultType::Bool && r.b;
}

int callInt(const std::string& method, const std::string& signature, const HostArgs& args) {
    HostResult r = call(method, signature, args);
    return r.found && r.type == HostResultType::Int ? r.i : 0;
}

std::string callString(const std::string& method, const std::string& signature, const HostArgs& args) {
    HostResult r = call(method, signature, args);
    return r.found && r.type == HostResultType::String ? r.s : std::string();
}

}  // namespace host
