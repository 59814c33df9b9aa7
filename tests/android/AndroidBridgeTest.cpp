// The Android bridge in a real JVM: a test build of the game's activity (Java, compiled by
// the build) loads the bridge library as the real one does, records every call the core
// makes, and calls the native methods from its own threads.
// ZELVO_ANDROID_ACTIVITY chooses the activity: "full" (every method) or "lean" (none of the
// methods the core calls, so each call must be skipped with a log line).
#include "JniHelper.h"
#include "base/Log.h"
#include "database/DBHandler.h"
#include "director/Director.h"
#include "platform/FileUtils.h"
#include "platform/IAPHandler.h"
#include "platform/PlatFormUtil.h"
#include "support/LogCapture.h"

#include <jni.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Starts a real JVM inside the test program and drives the bridge both ways: Java static methods
// lead into the native code, and core calls come out as strings the activity records. One global
// environment creates the JVM and fills g_vm and g_env, which the helpers then use. The fixture
// gives each test it sets up a fresh folder, director and database, and discards calls and JVM
// output left from before. A purchase handed in from Java shows in the database only after step()
// has run a frame, so tests check state before and after that call. The chosen activity variant
// decides which fixture's tests run and which are skipped.
extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

JavaVM* g_vm = nullptr;
// A JNIEnv belongs to one thread, here the one that created the JVM. The helpers below use it
// directly, so they must be called from that thread and not from a Java or worker thread.
JNIEnv* g_env = nullptr;

// Everything the JVM prints (-Xcheck:jni reports misuse of JNI as warnings) is kept so a
// test can fail on it.
std::mutex g_jvmOutputMutex;
std::string g_jvmOutput;

// Installed as the JVM's print hook and may be called from JVM threads, hence the lock around the
// shared string. The arguments are formatted from a copy, which leaves the caller's va_list
// unread.
jint JNICALL recordJvmOutput(FILE* stream, const char* format, va_list args) {
    char buffer[2048];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    {
        std::lock_guard<std::mutex> lock(g_jvmOutputMutex);
        g_jvmOutput += buffer;
    }
    std::fputs(buffer, stream);
    return n;
}

// Swapping under the lock empties the store in the same step, so a take returns just what was
// printed since the previous one.
std::string takeJvmOutput() {
    std::lock_guard<std::mutex> lock(g_jvmOutputMutex);
    std::string out;
    out.swap(g_jvmOutput);
    return out;
}

// With the variable unset the variant is "full". The value is also the name of the class folder,
// so it selects the Java build as well as the tests that run.
std::string activityVariant() {
    const char* v = std::getenv("ZELVO_ANDROID_ACTIVITY");
    return v ? v : "full";
}

// One JVM for the whole program (a process can hold only one).
class JvmEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string variant = activityVariant();
        // Both builds hold an activity of the same class name. With "lean" the path ends in
        // "/lean", so the same lookup finds the class without the methods the core calls.
        std::string classPath = "-Djava.class.path=" + std::string(ZELVO_ANDROID_CLASSES) + "/" + variant;
        std::string libraryPath = "-Djava.library.path=" + std::string(ZELVO_ANDROID_LIBRARY_DIR);
        JavaVMOption options[4] = {};
        // The options keep raw pointers into classPath and libraryPath, so both strings must stay
        // alive and unchanged until JNI_CreateJavaVM returns.
        options[0].optionString = classPath.data();
        options[1].optionString = libraryPath.data();
        options[2].optionString = const_cast<char*>("-Xcheck:jni");
        options[3].optionString = const_cast<char*>("vfprintf");
        options[3].extraInfo = reinterpret_cast<void*>(&recordJvmOutput);
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 4;
        args.options = options;
        // An option the JVM does not know makes its creation fail. Otherwise the tests could run
        // without the JNI check and TearDown would find no warnings to report.
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, &env, &args), JNI_OK);
        g_env = static_cast<JNIEnv*>(env);
    }
    void TearDown() override {
        // The pointer is still null if creation failed, and there is then nothing to destroy.
        if (g_vm != nullptr)
            g_vm->DestroyJavaVM();
        g_vm = nullptr;
        g_env = nullptr;
    }
};

// Registered during static initialization, before the tests are run. GoogleTest takes ownership of
// the environment and deletes it, so the pointer must not be deleted here.
const ::testing::Environment* const g_jvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// Fails the test when the last JNI call left a Java exception pending (and clears it).
void expectNoException(const char* what) {
    // Most JNI functions may not be called while an exception is pending, so it is printed and
    // cleared before going on. The failure is not fatal: the calling helper continues.
    if (g_env->ExceptionCheck()) {
        g_env->ExceptionDescribe();
        g_env->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << what;
    }
}

// A local reference to a class of the test classpath; the activity's static block loads
// the bridge library on first use.
jclass findClass(const char* name) {
    jclass cls = g_env->FindClass(name);
    expectNoException(name);
    return cls;
}

jclass activity() {
    // Looked up once and kept as a global reference, which outlives the local one from findClass.
    // If the first lookup fails the null is kept too, and the fixture's SetUp then fails at its
    // check.
    static jclass cls = static_cast<jclass>(g_env->NewGlobalRef(findClass("com/morvane/zelvo/MainActivity")));
    return cls;
}

jmethodID staticMethod(const char* name, const char* sig) {
    // A missing method raises NoSuchMethodError and gives null. The exception is reported and
    // cleared first, then the null check names the method.
    jmethodID m = g_env->GetStaticMethodID(activity(), name, sig);
    expectNoException(name);
    EXPECT_NE(m, nullptr) << name;
    return m;
}

jobject newObject(const char* className, const std::vector<std::string>& args) {
    jclass cls = findClass(className);
    // The constructor is chosen by the number of arguments, all of them strings: two give
    // "(Ljava/lang/String;Ljava/lang/String;)V", none gives "()V". The caller owns the returned
    // local reference.
    std::string sig = "(";
    for (size_t i = 0; i < args.size(); ++i)
        sig += "Ljava/lang/String;";
    sig += ")V";
    jmethodID ctor = g_env->GetMethodID(cls, "<init>", sig.c_str());
    expectNoException(className);
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        values[i].l = g_env->NewStringUTF(args[i].c_str());
    jobject obj = g_env->NewObjectA(cls, ctor, values.data());
    expectNoException(className);
    // This code is not called from Java, so no return to Java frees its local references. They are
    // deleted by hand here and in the tests.
    for (jvalue& v : values)
        g_env->DeleteLocalRef(v.l);
    g_env->DeleteLocalRef(cls);
    return obj;
}

// The activity's native methods, called the way the activity calls them.
void completeTransaction(jobject purchase) {
    // The native method runs on the calling thread and returns before anything is credited;
    // callers need a step() before they look at the gems.
    g_env->CallStaticVoidMethod(activity(), staticMethod("didCompleteTransaction", "(Ljava/lang/Object;)V"),
                                purchase);
    expectNoException("didCompleteTransaction");
}

bool nativeIsPurchase() {
    bool purchased =
        g_env->CallStaticBooleanMethod(activity(), staticMethod("isPurchase", "()Z")) == JNI_TRUE;
    expectNoException("isPurchase");
    return purchased;
}

class AndroidBridgeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(g_env, nullptr);
        ASSERT_NE(activity(), nullptr);
        m_previousWritable = eng::FileUtils::getInstance().getWritablePath();
        // The process id keeps test programs running at the same time, such as one per variant,
        // out of each other's folder.
        m_dir = std::filesystem::temp_directory_path() / ("zelvo-android-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        eng::FileUtils::getInstance().setWritablePath(m_dir.string());
        eng::Director::getInstance()->reset();
        m_mainThread = std::this_thread::get_id();
        // Each database write of a purchase reads the clock, so the clock tells on which
        // threads the database was touched.
        DBHandler::setClock([this] {
            // The clock may be read from whichever thread writes to the database, so the set of
            // thread ids is locked.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_clockThreads.insert(std::this_thread::get_id());
            return 1700000000;
        });
        eng::setLogQuiet(true);
        // Opened after the writable path points to the empty folder, so gems and purchases of an
        // earlier test are not carried over.
        ASSERT_TRUE(DBHandler::m_instance.init());
        // Drops whatever setup itself caused, so a test's first takeCalls() holds only its own
        // calls.
        takeCalls();
        takeJvmOutput();
    }
    void TearDown() override {
        EXPECT_FALSE(g_env->ExceptionCheck()) << "a Java exception was left pending";
        // A leftover exception would make the next test's JNI calls invalid, so it is cleared even
        // after being reported.
        g_env->ExceptionClear();
        EXPECT_EQ(takeJvmOutput().find("WARNING"), std::string::npos) << "the JVM's JNI check complained";
        eng::setLogQuiet(false);
        DBHandler::m_instance.close();
        // The clock function captures this fixture and must be removed before the fixture is
        // destroyed.
        DBHandler::setClock(nullptr);
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance().setWritablePath(m_previousWritable);
        std::filesystem::remove_all(m_dir);
    }
    // The calls the activity recorded since the last take.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> out;
        // For the lean activity the list is empty without asking Java, so an empty result there
        // says nothing about what was called.
        if (activityVariant() != "full")
            return out;
        auto array = static_cast<jobjectArray>(
            g_env->CallStaticObjectMethod(activity(), staticMethod("takeCalls", "()[Ljava/lang/String;")));
        expectNoException("takeCalls");
        for (jsize i = 0; i < g_env->GetArrayLength(array); ++i) {
            auto s = static_cast<jstring>(g_env->GetObjectArrayElement(array, i));
            out.push_back(jnibridge::JniHelper::toString(g_env, s));
            // Freed in each round, so a long list does not pile up local references, which the JNI
            // check can report as a warning and so fail TearDown.
            g_env->DeleteLocalRef(s);
        }
        g_env->DeleteLocalRef(array);
        return out;
    }
    bool onlyMainThreadTouchedTheDatabase() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Compares with a set of exactly one thread. An empty set differs as well, so the result
        // is also false when the clock was never read.
        return m_clockThreads == std::set<std::thread::id>{m_mainThread};
    }
    void step() { eng::Director::getInstance()->step(1.0f / 60); }

    std::filesystem::path m_dir;
    std::string m_previousWritable;
    std::thread::id m_mainThread;
    std::mutex m_mutex;
    std::set<std::thread::id> m_clockThreads;
};

class AndroidBridge : public AndroidBridgeFixture {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from this SetUp, so the base setup and the test body are both left
        // out.
        if (activityVariant() != "full")
            GTEST_SKIP() << "needs the full activity";
        AndroidBridgeFixture::SetUp();
    }
};

class AndroidBridgeLean : public AndroidBridgeFixture {
  protected:
    void SetUp() override {
        if (activityVariant() != "lean")
            GTEST_SKIP() << "needs the lean activity";
        AndroidBridgeFixture::SetUp();
    }
};

TEST_F(AndroidBridge, LoadHookReportsJni14) {
    // 0x10004 is JNI_VERSION_1_4: major 1 in the upper half, minor 4 in the lower. The JVM was
    // started with 1.8 and accepts a library that asks for less.
    EXPECT_EQ(JNI_OnLoad(g_vm, nullptr), 0x10004);
    EXPECT_EQ(jnibridge::JniHelper::getJavaVM(), g_vm);
}

TEST_F(AndroidBridge, FetchProductIdArrayGivesTheSixIdsInShopOrder) {
    auto ids = static_cast<jobjectArray>(g_env->CallStaticObjectMethod(
        activity(), staticMethod("fetchProductIdArray", "()[Ljava/lang/String;")));
    expectNoException("fetchProductIdArray");
    ASSERT_NE(ids, nullptr);
    // Fatal on a wrong length, because reading past the end of the array would raise a Java
    // exception in the loop.
    ASSERT_EQ(g_env->GetArrayLength(ids), 6);
    const char* expected[] = {"com.zelvo.gem.tier1",  "com.zelvo.gem.tier5",  "com.zelvo.gem.tier10",
                              "com.zelvo.gem.tier20", "com.zelvo.gem.tier50", "com.zelvo.gem.tier100"};
    for (int i = 0; i < 6; ++i) {
        auto s = static_cast<jstring>(g_env->GetObjectArrayElement(ids, i));
        EXPECT_EQ(jnibridge::JniHelper::toString(g_env, s), expected[i]);
        g_env->DeleteLocalRef(s);
    }
    g_env->DeleteLocalRef(ids);
}

TEST_F(AndroidBridge, CompletedPurchaseIsCreditedOnTheMainThreadAndEndsAdvertisements) {
    // The control for the later checks: an advertisement does reach the activity before the
    // purchase, so the empty lists afterwards mean it was held back.
    PlatFormUtil::showInterstitialAd();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"showInterstitialAd"});
    EXPECT_FALSE(nativeIsPurchase());

    jobject purchase = newObject("com/morvane/zelvo/test/Purchase", {"com.zelvo.gem.tier20", "GPA.0001"});
    completeTransaction(purchase);
    g_env->DeleteLocalRef(purchase);
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 0) << "credited before the next frame";
    EXPECT_FALSE(nativeIsPurchase());
    step();
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 260);
    EXPECT_TRUE(nativeIsPurchase());
    EXPECT_TRUE(onlyMainThreadTouchedTheDatabase());
    // The purchase's analytics event went to the activity, its parameters in key order.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"put:buy_gem_num=260", "put:gameLevelID=-1",
                                                     "put:max_passed_levelID=1", "put:total_start=0",
                                                     "flurryEvent:buyGem:4"}));

    for (int i = 0; i < 3; ++i)
        PlatFormUtil::showInterstitialAd();
    EXPECT_TRUE(takeCalls().empty());
    ASSERT_TRUE(DBHandler::m_instance.init()); // for good: also after a restart
    EXPECT_TRUE(nativeIsPurchase());
    PlatFormUtil::showInterstitialAd();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(AndroidBridge, UnknownProductCreditsNothingAndKeepsAdvertisements) {
    // tier7 is not among the six shop ids. Crediting and ending advertisements both depend on a
    // known product, not merely on a completed transaction.
    jobject purchase = newObject("com/morvane/zelvo/test/Purchase", {"com.zelvo.gem.tier7", "GPA.0002"});
    completeTransaction(purchase);
    g_env->DeleteLocalRef(purchase);
    step();
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 0);
    EXPECT_FALSE(nativeIsPurchase());
    EXPECT_TRUE(takeCalls().empty()); // no analytics event either
    PlatFormUtil::showInterstitialAd();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"showInterstitialAd"});
}

TEST_F(AndroidBridge, FailedAndCancelledTransactionsChangeNothing) {
    // The whole document is compared, so a change to any stored field is noticed, not just one to
    // the gem count.
    const Json::Value before = DBHandler::m_instance.getUserDocument();
    testsupport::LogCapture log;
    jobject purchase = newObject("com/morvane/zelvo/test/Purchase", {"com.zelvo.gem.tier100", "GPA.0003"});
    g_env->CallStaticVoidMethod(activity(), staticMethod("didFailedTransaction", "(Ljava/lang/Object;)V"),
                                purchase);
    expectNoException("didFailedTransaction");
    g_env->CallStaticVoidMethod(activity(), staticMethod("cancelledTransaction", "()V"));
    expectNoException("cancelledTransaction");
    g_env->DeleteLocalRef(purchase);
    step();
    step();
    EXPECT_EQ(DBHandler::m_instance.getUserDocument(), before);
    EXPECT_TRUE(log.contains("IAP: purchase of com.zelvo.gem.tier100 failed"));
    EXPECT_TRUE(log.contains("IAP: purchase cancelled"));
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(AndroidBridge, PurchaseWithoutAnOrderIdIsSkippedWithALogLine) {
    testsupport::LogCapture log;
    jobject purchase = newObject("com/morvane/zelvo/test/PurchaseWithoutOrder", {});
    completeTransaction(purchase);
    g_env->DeleteLocalRef(purchase);
    step();
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 0);
    EXPECT_TRUE(log.contains("object has no method getOrderId()Ljava/lang/String;"));
    // A null purchase takes the same path: no exception may be left behind and nothing may be
    // credited.
    completeTransaction(nullptr);
    step();
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 0);
}

TEST_F(AndroidBridge, FlurryLogEventPutsEveryParameterInKeyOrderThenSends) {
    PlatFormUtil::flurryLogEvent("win_7", {{"level_stars", "3"},
                                           {"gameLevelID", "7"},
                                           {"max_passed_levelID", "8"},
                                           {"level_combprop_num", "2"}});
    // The parameters were passed unsorted; "level_combprop_num" precedes "level_stars" because c
    // sorts before s. The final 4 matches the number of puts, and an event without parameters is
    // still sent, with 0.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"put:gameLevelID=7", "put:level_combprop_num=2", "put:level_stars=3",
                                        "put:max_passed_levelID=8", "flurryEvent:win_7:4"}));
    PlatFormUtil::flurryLogEvent("start_level_any", {});
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"flurryEvent:start_level_any:0"});
}

TEST_F(AndroidBridge, RatingMailAndBuyReachTheActivity) {
    PlatFormUtil::rateApp();
    PlatFormUtil::sendMail();
    IAPHandler::m_instance.init();
    IAPHandler::m_instance.testBuy("com.zelvo.gem.tier5");
    // Read before step(), so these calls must reach the activity at once and not wait for a frame.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"rateApp", "sendMail", "buy:com.zelvo.gem.tier5"}));
    step();
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 0); // buying opens the store; the store credits
}

TEST_F(AndroidBridge, ReceivedProductsAreLoggedAndAMissingOneIsSkipped) {
    jclass mapClass = findClass("java/util/HashMap");
    jobject map = g_env->NewObject(mapClass, g_env->GetMethodID(mapClass, "<init>", "()V"));
    jmethodID put =
        g_env->GetMethodID(mapClass, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    // tier10 is left out on purpose; it is third in shop order, index 2.
    for (const char* id : {"com.zelvo.gem.tier1", "com.zelvo.gem.tier5", "com.zelvo.gem.tier20",
                           "com.zelvo.gem.tier50", "com.zelvo.gem.tier100"}) {
        jobject product =
            newObject("com/morvane/zelvo/test/Product", {std::string("T ") + id, "Gems", "$0.99"});
        jstring key = g_env->NewStringUTF(id);
        // put returns the key's previous value, null for a new key, and deleting a null reference
        // is allowed.
        g_env->DeleteLocalRef(g_env->CallObjectMethod(map, put, key, product));
        expectNoException("put");
        g_env->DeleteLocalRef(key);
        g_env->DeleteLocalRef(product);
    }
    testsupport::LogCapture log;
    g_env->CallStaticVoidMethod(activity(), staticMethod("onReceivedProducts", "(Ljava/util/HashMap;)V"),
                                map);
    expectNoException("onReceivedProducts");
    g_env->DeleteLocalRef(map);
    g_env->DeleteLocalRef(mapClass);
    // All six indexes are expected, including 2: a missing product must not stop the ones after
    // it.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(
            log.contains("Java_com_morvane_zelvo_MainActivity_onReceivedProducts " + std::to_string(i)));
    }
    EXPECT_TRUE(log.contains("procut: {com.zelvo.gem.tier1, T com.zelvo.gem.tier1, Gems, $0.99}"));
    EXPECT_TRUE(log.contains("procut: {com.zelvo.gem.tier100, T com.zelvo.gem.tier100, Gems, $0.99}"));
    // The comma matters: without it the text would also match the line of tier100.
    EXPECT_FALSE(log.contains("procut: {com.zelvo.gem.tier10,"));
    EXPECT_TRUE(log.contains("no product com.zelvo.gem.tier10"));
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 0);
}

TEST_F(AndroidBridge, PurchasesFromJavaThreadsWhileFramesRunAreAllCreditedOnTheMainThread) {
    const int threads = 4, perThread = 25;
    jclass store = findClass("com/morvane/zelvo/test/StoreThreads");
    ASSERT_NE(store, nullptr);
    jstring sku = g_env->NewStringUTF("com.zelvo.gem.tier1");
    g_env->CallStaticVoidMethod(store, g_env->GetStaticMethodID(store, "start", "(Ljava/lang/String;II)V"),
                                sku, threads, perThread);
    expectNoException("StoreThreads.start");
    g_env->DeleteLocalRef(sku);
    jmethodID allDone = g_env->GetStaticMethodID(store, "allDone", "()Z");
    int frames = 0;
    // Frames run while the Java threads are still delivering, so queuing a purchase and crediting
    // it overlap.
    while (!g_env->CallStaticBooleanMethod(store, allDone)) {
        expectNoException("StoreThreads.allDone");
        step();
        ++frames;
    }
    expectNoException("StoreThreads.allDone");
    g_env->CallStaticVoidMethod(store, g_env->GetStaticMethodID(store, "join", "()V"));
    expectNoException("StoreThreads.join");
    g_env->DeleteLocalRef(store);
    // A purchase can arrive after the loop's last frame and before allDone turns true, so one more
    // frame is needed to credit the rest.
    step();
    // 4 threads times 25 purchases times 10 gems is 1000; a lost or doubled purchase would change
    // the sum.
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), threads * perThread * 10)
        << "after " << frames << " frames";
    EXPECT_TRUE(onlyMainThreadTouchedTheDatabase());
    EXPECT_TRUE(nativeIsPurchase());
    ASSERT_TRUE(DBHandler::m_instance.init());
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), threads * perThread * 10);
}

TEST_F(AndroidBridgeLean, EveryMissingActivityMethodIsSkippedWithALogLine) {
    testsupport::LogCapture log;
    PlatFormUtil::rateApp();
    PlatFormUtil::sendMail();
    PlatFormUtil::showInterstitialAd();
    PlatFormUtil::flurryLogEvent("win_1", {{"gameLevelID", "1"}});
    IAPHandler::m_instance.testBuy("com.zelvo.gem.tier1");
    // A failed method lookup raises a Java exception, which the bridge itself must clear, since
    // nothing in this test does so before this check.
    EXPECT_FALSE(g_env->ExceptionCheck());
    // The event call stops at getNewHashMap, the first method it needs, so that is the name logged
    // for it.
    for (const char* name : {"rateApp()V", "sendMail()V", "showInterstitialAd()V",
                             "getNewHashMap()Ljava/util/HashMap;", "buy(Ljava/lang/String;)V"}) {
        EXPECT_TRUE(log.contains(std::string("has no static method ") + name)) << name;
    }
    // The native side still works.
    jobject purchase = newObject("com/morvane/zelvo/test/Purchase", {"com.zelvo.gem.tier10", "GPA.9"});
    completeTransaction(purchase);
    g_env->DeleteLocalRef(purchase);
    step();
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), 120);
    EXPECT_TRUE(nativeIsPurchase());
}

} // namespace
