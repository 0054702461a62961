// The native functions the host's PubShareService class calls. Each runs on
// the host's thread: it copies its arguments (Java strings become UTF-8
// std::strings before the call returns) and hands the callback to the frame
// loop; nothing else is touched here.
//
// Callbacks whose arguments the library never reads are declared with the
// environment and object only; the extra arguments the host may pass are
// ignored by the calling convention.
#include <jni.h>

#include "eng/Log.h"
#include "host/HostCallbacks.h"
#include "host/JniBackend.h"

namespace {

void post(const char* name, host::HostArgs args = {}) { host::HostCallbacks::instance().post(name, std::move(args)); }

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_PubShareService_showWarnVideo(JNIEnv*, jobject) {
    post(host::callbacks::kShowWarnVideo);
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_PubShareService_removeWarnVideo(JNIEnv*, jobject) {
    post(host::callbacks::kRemoveWarnVideo);
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_PubShareService_didCompleteVideo(JNIEnv*, jobject) {
    post(host::callbacks::kDidCompleteVideo);
}

// The first argument is not read; the five strings follow in the host's order.
JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_PubShareService_didReceiveRewardResponse(
    JNIEnv* env, jobject, jobject, jstring s1, jstring s2, jstring s3, jstring s4, jstring s5) {
    host::HostArgs texts;
    for (jstring s : {s1, s2, s3, s4, s5}) texts.emplace_back(host::fromJavaString(env, s));
    post(host::callbacks::kDidReceiveRewardResponse, std::move(texts));
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_PubShareService_didFailToReceiveRewardResponse(JNIEnv*,
                                                                                                    jobject) {
    post(host::callbacks::kDidFailToReceiveRewardResponse);
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_PubShareService_pictureDidSave(JNIEnv*, jobject, jint value) {
    post(host::callbacks::kPictureDidSave, {host::HostArg(static_cast<int>(value))});
}

JNIEXPORT void JNICALL Java_com_plinkar_tamez_template_PubShareService_changeTotalMoney(JNIEnv*, jobject) {
    post(host::callbacks::kChangeTotalMoney);
}

// Records the VM and keeps the host class while a Java thread (with the
// application's class loader) is at hand.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    host::setJavaVM(vm);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env)
        host::preloadClass(env, host::kHostClass);
    return JNI_VERSION_1_6;
}

}  // extern "C"

namespace host {

namespace {

struct NativeEntry {
    const char* name;
    void* fn;
    // Signatures to try, in order: the host's declaration decides which fits.
    std::vector<const char*> signatures;
};

const std::vector<NativeEntry>& nativeTable() {
    static const char* kS = "Ljava/lang/String;";
    static const std::string reward = std::string("(Ljava/lang/Object;") + kS + kS + kS + kS + kS + ")V";
    static const std::string rewardStrings = std::string("(") + kS + kS + kS + kS + kS + kS + ")V";
    static const std::vector<NativeEntry> table = {
        {"showWarnVideo", reinterpret_cast<void*>(&Java_com_plinkar_tamez_template_PubShareService_showWarnVideo),
         {"()V"}},
        {"removeWarnVideo", reinterpret_cast<void*>(&Java_com_plinkar_tamez_template_PubShareService_removeWarnVideo),
         {"()V"}},
        {"didCompleteVideo",
         reinterpret_cast<void*>(&Java_com_plinkar_tamez_template_PubShareService_didCompleteVideo),
         {"()V"}},
        {"didReceiveRewardResponse",
         reinterpret_cast<void*>(&Java_com_plinkar_tamez_template_PubShareService_didReceiveRewardResponse),
         {rewardStrings.c_str(), reward.c_str()}},
        {"didFailToReceiveRewardResponse",
         reinterpret_cast<void*>(&Java_com_plinkar_tamez_template_PubShareService_didFailToReceiveRewardResponse),
         {"()V", "(Ljava/lang/String;)V", "(I)V"}},
        {"pictureDidSave", reinterpret_cast<void*>(&Java_com_plinkar_tamez_template_PubShareService_pictureDidSave),
         {"(I)V"}},
        {"changeTotalMoney",
         reinterpret_cast<void*>(&Java_com_plinkar_tamez_template_PubShareService_changeTotalMoney),
         {"()V", "(I)V", "(Ljava/lang/String;)V"}},
    };
    return table;
}

}  // namespace

int registerNativeCallbacks(JNIEnv* env, const char* className) {
    if (!env || !className) return 0;
    jclass cls = env->FindClass(className);
    if (env->ExceptionCheck() || !cls) {
        env->ExceptionClear();
        ENG_WARN("host: class %s missing; no callbacks bound", className);
        return 0;
    }
    int bound = 0;
    for (const NativeEntry& entry : nativeTable()) {
        for (const char* signature : entry.signatures) {
            JNINativeMethod m{const_cast<char*>(entry.name), const_cast<char*>(signature), entry.fn};
            const bool ok = env->RegisterNatives(cls, &m, 1) == JNI_OK;
            if (env->ExceptionCheck()) env->ExceptionClear();
            if (ok) {
                ++bound;
                break;
            }
        }
    }
    env->DeleteLocalRef(cls);
    return bound;
}

}  // namespace host
