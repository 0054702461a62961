/*
 * Calls static Java methods over JNI from whichever thread asks. A call checks its signature, gets
 * an environment for the thread, finds the class and method, builds the arguments, calls, and
 * copies the answer out. Classes are kept as global references in one map guarded by a mutex,
 * while callers of findClass get local references that they must delete. Java exceptions are
 * cleared here and show up as neutral results.
 */
#include "host/JniBackend.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "eng/Log.h"
#include "host/Utf.h"

namespace host {

namespace {

// Atomic because it is set on one thread and may be read on others.
std::atomic<JavaVM*> g_vm{nullptr};

std::mutex g_classesMutex;
std::map<std::string, jclass> g_classes;  // global references

// Detaches a thread that this bridge attached, when the thread ends.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

// Tells whether an exception was pending. Most JNI functions must not be called while one is, so
// this follows the calls that can throw.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// A local reference to the class, or nullptr (exception cleared).
jclass findClass(JNIEnv* env, const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(g_classesMutex);
        auto it = g_classes.find(name);
        // A fresh local reference is handed out, so the caller deletes its result the same way
        // whether or not the class was in the map.
        if (it != g_classes.end()) return static_cast<jclass>(env->NewLocalRef(it->second));
    }
    // The lock isn't held here, because loading a class can run Java code that might come back
    // into this bridge.
    jclass local = env->FindClass(name.c_str());
    if (clearException(env) || !local) return nullptr;
    jclass global = static_cast<jclass>(env->NewGlobalRef(local));
    if (global) {
        std::lock_guard<std::mutex> lock(g_classesMutex);
        auto [it, inserted] = g_classes.emplace(name, global);
        // Another thread may have stored the same class in the meantime. Its reference stays and
        // this extra one is deleted, or it would leak.
        if (!inserted) env->DeleteGlobalRef(global);
    }
    return local;
}

}  // namespace

void setJavaVM(JavaVM* vm) { g_vm = vm; }
JavaVM* getJavaVM() { return g_vm; }

// Without an argument the recorded VM is used. The nullptr returned when there is none may go
// straight to setBackend, which then installs the null backend.
std::unique_ptr<HostBackend> createJniBackend(JavaVM* vm) {
    if (!vm) vm = g_vm;
    if (!vm) {
        ENG_WARN("host: no Java VM; the JNI host is not available");
        return nullptr;
    }
    return std::make_unique<JniBackend>(vm);
}

// What remains is the global reference in g_classes. It matters for threads attached from native
// code, where FindClass uses the system class loader and doesn't find application classes.
bool preloadClass(JNIEnv* env, const std::string& className) {
    if (!env) return false;
    jclass c = findClass(env, className);
    if (!c) return false;
    env->DeleteLocalRef(c);
    return true;
}

// A call in progress isn't disturbed: it holds a local reference of its own, which keeps the class
// alive.
void forgetClasses(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(g_classesMutex);
    for (auto& [name, cls] : g_classes)
        if (env) env->DeleteGlobalRef(cls);
    g_classes.clear();
}

std::string fromJavaString(JNIEnv* env, jstring s) {
    if (!env || !s) return std::string();
    // The length is asked for separately because the characters may contain NULs and needn't end
    // in one.
    const jsize length = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) {
        clearException(env);
        return std::string();
    }
    std::string out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length));
    env->ReleaseStringChars(s, chars);
    return out;
}

// Returns a local reference that the caller must delete, or nullptr with the exception cleared.
jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string u16 = utf8ToUtf16(utf8);
    jstring s = env->NewString(reinterpret_cast<const jchar*>(u16.data()), static_cast<jsize>(u16.size()));
    if (clearException(env)) return nullptr;
    return s;
}

JniBackend::JniBackend(JavaVM* vm) : vm_(vm) {}

// The environment belongs to the calling thread and must not be stored or passed to another one.
JNIEnv* JniBackend::env() {
    if (!vm_) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) {
        ENG_WARN("host: the Java VM refuses this thread (%d)", static_cast<int>(got));
        return nullptr;
    }
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) {
        ENG_WARN("host: cannot attach this thread to the Java VM");
        return nullptr;
    }
    // Set only when this code did the attaching, so a thread that Java or other code attached
    // isn't detached at its end. The thread stays attached between calls, and the next GetEnv
    // succeeds directly.
    t_attachment.vm = vm_;
    return env;
}

bool JniBackend::hasMethod(const std::string& className, const std::string& method, const std::string& signature) {
    JNIEnv* e = env();
    if (!e) return false;
    clearException(e);
    jclass c = findClass(e, className);
    if (!c) return false;
    jmethodID m = e->GetStaticMethodID(c, method.c_str(), signature.c_str());
    const bool ok = !clearException(e) && m;
    e->DeleteLocalRef(c);
    return ok;
}

HostResult JniBackend::call(const std::string& className, const std::string& method, const std::string& signature,
                            const HostArgs& args) {
    Signature sig;
    // The calls below read the jvalue array by the method's signature and check nothing, so a
    // wrong kind or count must be stopped here.
    if (!prepareCall(method, signature, args, sig)) return HostResult::neutral(HostResultType::Void);
    HostResult r = HostResult::neutral(sig.result);
    JNIEnv* e = env();
    if (!e) return r;
    // An exception left by earlier code would make the lookups below invalid and would be taken
    // for a failure of this call.
    if (clearException(e)) ENG_WARN("host: a Java exception was pending before %s; cleared", method.c_str());

    // 1. class and method.
    jclass c = findClass(e, className);
    if (!c) {
        ENG_DEBUG("host: class %s missing; %s not called", className.c_str(), method.c_str());
        return r;
    }
    jmethodID m = e->GetStaticMethodID(c, method.c_str(), signature.c_str());
    if (clearException(e) || !m) {
        ENG_DEBUG("host: %s.%s%s missing", className.c_str(), method.c_str(), signature.c_str());
        e->DeleteLocalRef(c);
        return r;
    }

    // 2. arguments, strings made in argument order.
    std::vector<jvalue> values(args.size());
    // Kept apart from values so that the references can be released later without looking at the
    // argument kinds.
    std::vector<jstring> strings;
    bool argsOk = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const HostArg& a = args[i];
        switch (a.kind()) {
            case HostArg::Kind::String: {
                jstring s = newJavaString(e, a.str());
                // The loop goes on after a failure; the null entry is skipped at release and the
                // method isn't called.
                if (!s) argsOk = false;
                strings.push_back(s);
                values[i].l = s;
                break;
            }
            case HostArg::Kind::Int: values[i].i = a.i(); break;
            case HostArg::Kind::Bool: values[i].z = a.b() ? JNI_TRUE : JNI_FALSE; break;
            case HostArg::Kind::Float: values[i].f = a.f(); break;
            case HostArg::Kind::Double: values[i].d = a.d(); break;
        }
    }

    // 3. the call.
    jstring returned = nullptr;
    if (argsOk) {
        // Set before the call, so a method that throws still counts as found, with a neutral
        // value.
        r.found = true;
        switch (sig.result) {
            case HostResultType::Void: e->CallStaticVoidMethodA(c, m, values.data()); break;
            case HostResultType::Bool: r.b = e->CallStaticBooleanMethodA(c, m, values.data()) == JNI_TRUE; break;
            case HostResultType::Int: r.i = e->CallStaticIntMethodA(c, m, values.data()); break;
            case HostResultType::String:
                returned = static_cast<jstring>(e->CallStaticObjectMethodA(c, m, values.data()));
                break;
        }
        if (clearException(e)) {
            ENG_WARN("host: %s.%s threw; cleared", className.c_str(), method.c_str());
            // What a JNI call returns after an exception has no meaning, so the value is reset.
            // r.s needs no reset, as it is filled only in step 5.
            r.b = false;
            r.i = 0;
            if (returned) e->DeleteLocalRef(returned);
            returned = nullptr;
        }
    } else {
        ENG_WARN("host: could not make the string arguments of %s; not called", method.c_str());
    }

    // 4. release the class, then the strings in argument order.
    e->DeleteLocalRef(c);
    // A thread attached from native code has no Java frame whose return would free local
    // references, so they would pile up until it detaches.
    for (jstring s : strings)
        if (s) e->DeleteLocalRef(s);

    // 5. copy the answer before its reference goes.
    if (returned) {
        r.s = fromJavaString(e, returned);
        e->DeleteLocalRef(returned);
    }
    clearException(e);
    return r;
}

}  // namespace host
