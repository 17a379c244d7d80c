/*
 * Plays the Java side in native code with three fixed handles: the activity, its window and the
 * window's attributes. Calls on the activity return a fixed value or send a message through
 * JavaBridge to the object named in sdkObject_. ReInitSDK or Login sets that name, so one of them
 * has to come before the other SDK calls can be answered. Attribute fields are kept in fields_;
 * unknown names end in a JavaException.
 */
#include "engine/java/DesktopJavaSide.h"

#include <algorithm>
#include <array>
#include <random>

#include "engine/java/JavaBridge.h"
#include "engine/java/JavaException.h"

namespace engine {
namespace {

constexpr const char* kActivityClass = "android.app.Activity";
constexpr const char* kWindowClass = "android.view.Window";
constexpr const char* kAttributesClass = "android.view.WindowManager$LayoutParams";
// Identifiers start at 1 because 0 means a null reference, and they differ so that each handle has
// its own fields.
const JavaRef kActivity{kActivityClass, 1};
const JavaRef kWindow{kWindowClass, 2};
const JavaRef kAttributes{kAttributesClass, 3};

// The activity's methods, in the order of their identifiers.
constexpr std::array kActivityMethods = {
    "IsInitSuccess",
    "ReInitSDK",
    "Login",
    "ChangeUser",
    "UserCenter",
    "IsSupportLogout",
    "Logout",
    "IsSupportExit",
    "Exit",
    "GetPlatformName",
    "SubmitExtraData",
    "SubmitExtendData",
    "Pay",
    "OnFreePurchase",
    "doMorePay",
    "startForGift",
    "goGooglePlay",
    "openCustomerService",
    "GetCustomHeadVersion",
    "ChooseCustomHead",
    "OpenCamera",
    "OpenPhoto",
    "CheckHasPermission",
    "CheckPermissionNo",
    "OnNeedPermission",
    "OnNeedPermissionNo",
    "runOnUiThread",
    "getWindow",
};

[[noreturn]] void noMethod(std::string_view className, std::string_view method) {
    throw JavaException("java.lang.NoSuchMethodError: no method " + std::string(method) + " in " +
                        std::string(className));
}

// A missing argument and one that is not a text both give an empty text, which the callers take as
// "nobody to answer".
std::string textArg(const JavaArgs& args, std::size_t index) {
    if (index < args.size()) {
        if (const auto* text = std::get_if<std::string>(&args[index])) return *text;
    }
    return {};
}

std::string freshToken() {
    static std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string token;
    // Each draw from 0 to 15 picks one hexadecimal digit, so 10 adds "a"; 32 draws make the token.
    for (int i = 0; i < 32; ++i) token += "0123456789abcdef"[digit(device)];
    return token;
}

}  // namespace

void DesktopJavaSide::answer(std::string operation, std::string text) const {
    // Before ReInitSDK or Login has named an object there is nobody to tell, so the answer is
    // dropped.
    if (sdkObject_.empty()) return;
    JavaBridge::sendMessage(sdkObject_, std::move(operation), std::move(text));
}

JavaValue DesktopJavaSide::activityCall(std::string_view method, const JavaArgs& args) {
    if (method == "IsInitSuccess" || method == "IsSupportLogout" ||
        method == "CheckHasPermission") {
        return true;
    }
    if (method == "IsSupportExit" || method == "CheckPermissionNo") return false;
    if (method == "GetPlatformName") return std::string("desktop");
    if (method == "GetCustomHeadVersion") return 0;
    if (method == "getWindow") return kWindow;
    if (method == "ReInitSDK" || method == "Login") {
        // Stored before answering, since answer() sends to this name.
        sdkObject_ = textArg(args, 0);
        if (method == "ReInitSDK") {
            answer("OnSDKInitSuccess");
        } else {
            answer("OnAuthLogin", std::string("account=") + kAccount + "&token=" + freshToken());
        }
        return {};
    }
    if (method == "ChangeUser" || method == "Logout") {
        answer("OnLogoutSuccess");
        return {};
    }
    if (method == "Pay") {
        answer("OnPayFail", "code=-1&msg=no payment on desktop");
        return {};
    }
    if (method == "ChooseCustomHead" || method == "OpenCamera" || method == "OpenPhoto") {
        // No picker: the player "cancels" at once.
        std::string node = textArg(args, 1);
        // This answer goes to the object named in the call's second argument and not to
        // sdkObject_.
        if (!node.empty()) JavaBridge::sendMessage(node, "OnCancelChoose");
        return {};
    }
    if (method == "runOnUiThread") {
        if (!args.empty()) {
            // The work runs at once on the calling thread, before the call returns; an empty
            // function is skipped.
            if (const auto* work = std::get_if<JavaRunnable>(&args[0]); work && *work) (*work)();
        }
        return {};
    }
    // Known methods without a case above pass this check and return null; a misspelt name throws,
    // as a missing Java method would.
    if (std::find(kActivityMethods.begin(), kActivityMethods.end(), method) ==
        kActivityMethods.end()) {
        noMethod(kActivityClass, method);
    }
    return {};  // the rest report to an SDK that has nothing to show
}

JavaValue DesktopJavaSide::call(const JavaRef& target, std::string_view className,
                                std::string_view method, const JavaArgs& args) {
    if (target == kActivity) return activityCall(method, args);
    if (target == kWindow && method == "getAttributes") return kAttributes;
    if (target == kWindow && method == "setAttributes") return {};
    noMethod(className, method);
}

std::int64_t DesktopJavaSide::methodId(std::string_view className, std::string_view method) {
    if (className == kActivityClass) {
        auto found = std::find(kActivityMethods.begin(), kActivityMethods.end(), method);
        // The position plus one: "Login" is at index 2 and gets 3. Reordering the list changes the
        // identifiers.
        if (found != kActivityMethods.end()) return found - kActivityMethods.begin() + 1;
    }
    noMethod(className, method);
}

JavaValue DesktopJavaSide::getField(const JavaRef& target, std::string_view className,
                                    std::string_view field) {
    // The static field is found by class name, since a class reference has no handle.
    if (target.isNull() && className == JavaBridge::kPlayerClass && field == "currentActivity") {
        return kActivity;
    }
    auto found = fields_.find(std::pair{target.id, std::string(field)});
    if (found != fields_.end()) return found->second;
    // An attribute that was never set reads as null and not as a missing field.
    if (target == kAttributes) return {};
    throw JavaException("java.lang.NoSuchFieldError: " + std::string(field));
}

void DesktopJavaSide::setField(const JavaRef& target, std::string_view, std::string_view field,
                               const JavaValue& value) {
    if (target != kAttributes)
        throw JavaException("java.lang.NoSuchFieldError: " + std::string(field));
    fields_[{target.id, std::string(field)}] = value;
}

}  // namespace engine
