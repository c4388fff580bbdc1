// The JNI static-method lookup against a real Java VM in the test process:
// every kind of failed lookup returns false with nothing pending, and Java
// exceptions are logged with their class and message.
#include "engine/jni/jni_helper.h"

#include <gtest/gtest.h>
#include <jni.h>

#include "engine/system/log.h"
#include "tests/support/trace_capture.h"

// This program hosts a Java VM.
#include "host/shell/jvm_sanitizer_defaults.h"

namespace {

using engine::JniHelper;
using engine::JniMethodInfo;

// One VM for the whole process (a process can create only one).
JavaVM* testVm() {
    // The lambda runs on the first call and the static keeps its result, null included, so a
    // failed creation is not tried again by later tests.
    static JavaVM* vm = [] {
        // -Xrs keeps the VM from taking over signals such as SIGINT and SIGTERM, which stay with
        // the test process. The cast is needed because the option string is declared as a plain
        // char*.
        JavaVMOption options[] = {{const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 1;
        args.options = options;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        // Failure becomes a null VM, which the ASSERT in SetUp turns into a fatal failure of the
        // fixture's test instead of a crash.
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

// The helper's state is static and outlives a test, so the fixture resets it on both sides of each
// one.
class JniHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // The reset must come before setJavaVM: it also forgets the VM, as JniHelperWithoutVm
        // shows with its null env().
        JniHelper::reset();
        ASSERT_NE(testVm(), nullptr);
        JniHelper::setJavaVM(testVm());
        env = JniHelper::env();
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override { JniHelper::reset(); }
    JNIEnv* env = nullptr;
};

TEST_F(JniHelperTest, FindsAStaticMethodAndCallsIt) {
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "java/lang/Math", "abs", "(I)I"));
    EXPECT_EQ(info.env, env);
    EXPECT_EQ(info.env->CallStaticIntMethod(info.classID, info.methodID, -5), 5);
    // A successful lookup leaves the caller a local class reference. The test thread does not
    // return to Java, which would free it, so it is deleted by hand.
    info.env->DeleteLocalRef(info.classID);
}

TEST_F(JniHelperTest, FailedLookupsReturnFalseWithNothingPending) {
    struct Case {
        const char* cls;
        const char* method;
        const char* sig;
    };
    const Case cases[] = {
        {"no/such/Host", "showAd", "()V"},       // class missing
        {"java/lang/Math", "showAd", "()V"},     // method missing
        {"java/lang/Math", "abs", "()F"},        // wrong signature
        {"java/lang/Math", "abs", "not a sig"},  // malformed signature
        {"java/lang/String", "length", "()I"},   // not static
        {"", "abs", "(I)I"},                     // empty class name
    };
    // The order of the two passes matters. The first looks classes up with no loader captured, the
    // second through the captured one, and nothing in between resets the helper.
    for (bool withLoader : {false, true}) {
        if (withLoader) {
            // Null in place of a class name is accepted: the capture succeeds without one.
            ASSERT_TRUE(JniHelper::captureClassLoader(env, nullptr));
        }
        for (const Case& c : cases) {
            JniMethodInfo info;
            EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, c.cls, c.method, c.sig))
                << c.cls << "." << c.method << c.sig;
            // With an exception left pending, most JNI calls are not allowed, so one bad case
            // would also spoil the cases after it.
            EXPECT_FALSE(env->ExceptionCheck()) << c.cls << "." << c.method << c.sig;
            // Even where the class exists and just the method is wrong, as with String.length, no
            // class reference is handed out, so the caller has nothing to release.
            EXPECT_EQ(info.classID, nullptr);
        }
    }
}

TEST_F(JniHelperTest, LookupsThroughTheCapturedLoaderFindClassPathClasses) {
    ASSERT_TRUE(JniHelper::captureClassLoader(env, "java/lang/Math"));
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "java/lang/Integer", "parseInt",
                                               "(Ljava/lang/String;)I"));
    jstring text = env->NewStringUTF("42");
    EXPECT_EQ(env->CallStaticIntMethod(info.classID, info.methodID, text), 42);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(info.classID);
}

TEST_F(JniHelperTest, ExceptionsAreLoggedWithClassAndMessageThenCleared) {
    tovimo::test::TraceCapture capture;
    // The capture is already open, so the count of one log line below also proves that this call,
    // with nothing pending, logged nothing.
    EXPECT_FALSE(JniHelper::checkAndClearException(env, "quiet"));
    jclass cls = env->FindClass("java/lang/IllegalStateException");
    ASSERT_NE(cls, nullptr);
    env->ThrowNew(cls, "boom");
    // DeleteLocalRef is one of the few JNI calls allowed while an exception is pending, so the
    // reference can go before the helper clears the exception.
    env->DeleteLocalRef(cls);
    EXPECT_TRUE(JniHelper::checkAndClearException(env, "showAd"));
    EXPECT_FALSE(env->ExceptionCheck());
    const auto logs = capture.events("log");
    ASSERT_EQ(logs.size(), 1u);
    const std::string text = logs[0]["text"];
    EXPECT_NE(text.find("showAd"), std::string::npos) << text;
    EXPECT_NE(text.find("java.lang.IllegalStateException: boom"), std::string::npos) << text;
}

// This is a plain TEST, without the fixture, so that no VM is handed to the helper.
TEST(JniHelperWithoutVm, EverythingFailsQuietly) {
    JniHelper::reset();
    EXPECT_EQ(JniHelper::env(), nullptr);
    JniMethodInfo info;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "java/lang/Math", "abs", "(I)I"));
    EXPECT_FALSE(JniHelper::checkAndClearException(nullptr, "nothing"));
    EXPECT_FALSE(JniHelper::captureClassLoader(nullptr, nullptr));
}

}  // namespace
