#pragma once
// The one Java VM of a test process (a JVM cannot be started twice in a
// process), started with the given class path and JNI checking on.
#include <jni.h>

#include <string>

namespace testjvm {

// The first call starts the VM; later calls answer it whatever their class
// path. Null when the VM could not be started.
inline JavaVM* sharedVM(const std::string& classPath) {
    static JavaVM* vm = [&classPath] {
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        std::string classPathOption = "-Djava.class.path=" + classPath;
        JavaVMOption options[2];
        options[0].optionString = const_cast<char*>(classPathOption.c_str());
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) created = nullptr;
        return created;
    }();
    return vm;
}

// The calling thread's environment (the main thread is attached by the start).
inline JNIEnv* envOf(JavaVM* vm) {
    JNIEnv* env = nullptr;
    if (vm) vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

}  // namespace testjvm
