// Host requests over JNI.
#include "engine/jni/jni_host.h"

#include <string>

#include "engine/jni/jni_helper.h"

namespace engine {

// Turns a request into a static Java call, choosing the JNI call by signature; anything but "()F"
// and "(J)V" is called without arguments and its result ignored.
HostAnswer JniHost::call(const HostRequest& request) {
    HostAnswer answer;
    // JNI wants terminated strings; the request's views need not be.
    const std::string method(request.method);
    const std::string signature(request.signature);
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, className_, method.c_str(), signature.c_str()))
        return answer;
    if (request.signature == "()F") {
        answer.value = info.env->CallStaticFloatMethod(info.classID, info.methodID);
    } else if (request.signature == "(J)V") {
        info.env->CallStaticVoidMethod(info.classID, info.methodID,
                                       static_cast<jlong>(request.arg));
    } else {
        info.env->CallStaticVoidMethod(info.classID, info.methodID);
    }
    // When the method threw, `ok` is false and `value` means nothing. The class reference from the
    // lookup belongs to this call, so it is deleted either way.
    answer.ok = !JniHelper::checkAndClearException(info.env, method.c_str());
    info.env->DeleteLocalRef(info.classID);
    return answer;
}

}  // namespace engine
