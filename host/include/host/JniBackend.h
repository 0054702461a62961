#pragma once
// The real host bridge over the Java Native Interface.
//
// Calls: the static method is looked up by class path, name and signature
// on the calling thread's JNI environment (a thread the VM does not know is
// attached on first use and detached when it ends). A missing class or
// method answers the neutral result; any Java exception raised by a lookup
// or by the method itself is cleared before the call returns. Strings go to
// Java as UTF-16 (invalid UTF-8 becomes U+FFFD) and come back copied into a
// std::string before the Java string is released; a null string reads as "".
// Every local reference made for a call is deleted before it returns.
//
// Classes that were found once are kept as global references, so threads
// attached from native code (whose class lookups only see the system class
// loader) still reach them.
//
// Callbacks: the exported functions
// Java_com_plinkar_tamez_template_PubShareService_<name> hand their work to
// the frame loop through HostCallbacks. They are found by the VM by name
// when the library is loaded as a shared library; registerNativeCallbacks
// binds them explicitly (for a library linked into an executable).
#include <jni.h>

#include <memory>
#include <string>

#include "host/HostBackend.h"

namespace host {

inline constexpr const char* kCallbackClass = "com/plinkar/tamez/template/PubShareService";

class JniBackend : public HostBackend {
public:
    explicit JniBackend(JavaVM* vm);

    HostResult call(const std::string& className, const std::string& method, const std::string& signature,
                    const HostArgs& args) override;
    bool hasMethod(const std::string& className, const std::string& method, const std::string& signature) override;

    JavaVM* vm() const { return vm_; }
    // The calling thread's environment, attaching the thread when needed;
    // nullptr (logged) when that fails.
    JNIEnv* env();

private:
    JavaVM* vm_;
};

// The VM the library was loaded into (JNI_OnLoad records it).
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

// A JNI backend on `vm` (the recorded VM when null); nullptr, logged, when
// there is no VM.
std::unique_ptr<HostBackend> createJniBackend(JavaVM* vm = nullptr);

// Looks the class up on `env`'s thread and keeps it for every later call.
// False (exception cleared) when it does not exist.
bool preloadClass(JNIEnv* env, const std::string& className);
// Drops the kept classes (global references).
void forgetClasses(JNIEnv* env);

// Java string <-> UTF-8. A null jstring reads as "". The result of
// newJavaString is a local reference (nullptr, exception cleared, when the
// VM is out of memory).
std::string fromJavaString(JNIEnv* env, jstring s);
jstring newJavaString(JNIEnv* env, const std::string& utf8);

// Binds the exported callback functions to the native methods of
// `className` that exist there (each is bound on its own, so a class that
// declares only some of them gets those). Answers how many were bound.
int registerNativeCallbacks(JNIEnv* env, const char* className = kCallbackClass);

}  // namespace host
