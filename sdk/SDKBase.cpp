/*
 * Turns messages from the Java side into game state and script events, and sends the game's
 * requests back to the activity or to the account service. A login callback stores its data and
 * opens the server list; the later login check posts that data and either takes over the account
 * in the reply or starts the login over. Orders and order states are posted by routines that
 * suspend until the reply is there, so anything they use afterwards must live in the routine
 * itself or in this component. Calls to the activity are made only on Android, and data passes
 * through the token filters before the login steps log it.
 */
#include "sdk/SDKBase.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JavaException.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/web/WebRequest.h"
#include "net/Loginregister.h"
#include "net/QOR_ConnectionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "ui/TipDialog.h"

using engine::Log;

namespace {

// Looked up once at start-up, so that a build whose activity lacks one says so early.
constexpr std::array kProbedMethods = {
    "Login",
    "IsInitSuccess",
    "ReInitSDK",
    "ChangeUser",
    "UserCenter",
    "IsSupportExit",
    "Exit",
    "Logout",
    "SubmitExtraData",
    "IsSupportLogout",
    "ChooseCustomHead",
    "Pay",
    "GetCustomHeadVersion",
};

// Accepts an integer or a text that is one whole decimal number, so 0 and "0" both give 0.
// Everything else, such as 1.5, null or a missing member, gives no code, which AuthLogin treats
// differently from a non-zero one.
std::optional<long long> errorCode(const engine::Json& reply) {
    if (!reply.is_object()) return std::nullopt;
    auto found = reply.find("error_code");
    if (found == reply.end()) return std::nullopt;
    if (found->is_number_integer()) return found->get<long long>();
    if (!found->is_string()) return std::nullopt;
    const auto& text = found->get_ref<const std::string&>();
    long long code = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    // The parse must use up the text: "12a" stops at "a" and is rejected, as are "" and a number
    // too large for long long.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return code;
}

// Adds the edition's currency fields to the form and returns the line to log for them; an empty
// result means there is nothing to log, not that no field was added.
std::string orderCurrency(engine::WebForm& form, const SDKBase::Args& args) {
    const std::string edition = GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM);
    std::string third = args.size() > 2 ? SDKBase::TextOf(args[2]) : std::string();
    if (edition == SDKInterface::PLATFORM_RUSSIA) {
        auto price = SDKInterface::GetPricedatabyid(third);
        if (!price) {
            Log::error("russia prices is null");
            return {};
        }
        // Slot 2 of a price entry is the currency and slot 1 the amount, in the order
        // ReadPriceTable of the Russian adapter fills them.
        form.add("currency", (*price)[2]);
        form.add("gold", (*price)[1]);
        return "获取支付currency=" + (*price)[2] + "&gold=" + (*price)[1];
    }
    if (edition == SDKInterface::PLATFORM_KOREA) {
        form.add("currency", "1");
        form.add("gold", third);
        return "获取支付currency=1&gold=" + third;
    }
    for (const char* key : {SDKInterface::PLATFORM_HONGKONG, SDKInterface::PLATFORM_ENGLISH,
                            SDKInterface::PLATFORM_ENHUAWEI, SDKInterface::PLATFORM_VIETNAM}) {
        if (edition == key) form.add("currency", "2");
    }
    return {};
}

// The log line of a request: the address and its first fields as a query.
std::string requestLine(const std::string& url, const engine::WebForm& form, std::size_t count) {
    std::string line = "获取支付id:" + url;
    for (std::size_t i = 0; i < count && i < form.fields().size(); ++i) {
        const auto& [name, value] = form.fields()[i];
        line += (i == 0 ? "?" : "&") + name + "=" + value;
    }
    return line;
}

// Sends the form and returns the request, which the routine then waits for.
std::shared_ptr<engine::WebRequest> post(const std::string& url, const engine::WebForm& form) {
    auto request = engine::WebRequest::postForm(url, form);
    request->send();
    return request;
}

}  // namespace

SDKBase::SDKBase() {
    // The Java side names the operation; only these (and an edition's own) are reachable.
    registerOperation("OnSDKInitSuccess", [this] { OnSDKInitSuccess(); });
    registerOperation("OnSDKInitFail", [this] { OnSDKInitFail(); });
    // The lambda calls a virtual method when the message arrives, so an edition's override runs
    // although the registration is made in the base constructor.
    registerOperation("OnAuthLogin", [this](const std::string& data) { OnAuthLogin(data); });
    registerOperation("OnLoginFail", [this](const std::string& reason) { OnLoginFail(reason); });
    registerOperation("OnLogoutSuccess", [this] { OnLogoutSuccess(); });
    registerOperation("OnLogoutFail", [this](const std::string& text) { OnLogoutFail(text); });
    registerOperation("OnPaySuccess", [this](const std::string& info) { OnPaySuccess(info); });
    registerOperation("OnPayFail", [this](const std::string& text) { OnPayFail(text); });
}

void SDKBase::Awake() {
    // Elsewhere jo is never assigned, which is why the call helpers test the platform before they
    // touch it.
    if (!engine::JavaBridge::isAndroid()) return;
    jo = engine::JavaBridge::currentActivity();
    if (GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM) != "test") ProbeJavaMethods();
}

void SDKBase::ProbeJavaMethods() const {
    // The try encloses the whole loop: the first missing method is logged and ends the probe, and
    // start-up goes on.
    try {
        for (const char* method : kProbedMethods)
            Log::info(std::string("获得函数") + method + std::to_string(jo.methodId(method)));
    } catch (const engine::JavaException& missing) {
        Log::error(missing.what());
    }
}

void SDKBase::Update() {
    if (engine::Input::getKeyUp("Escape")) SDKInterface::DoExit();
}

void SDKBase::Call(std::string_view method, const engine::JavaArgs& args) const {
    if (engine::JavaBridge::isAndroid()) jo.call(method, args);
}

void SDKBase::CallWithTexts(const std::string& method, std::vector<std::string> texts) const {
    if (!IsAllowedJavaMethod(method)) {
        Log::error("Java method not on the allow-list, not called: " + method);
        return;
    }
    // The inner braces make the list a single Java argument, one array, instead of one argument
    // per text.
    Call(method, {std::move(texts)});
}

bool SDKBase::IsAllowedJavaMethod(std::string_view method) {
    // The launch setting replaces the default list as a whole; it does not extend it. The text is
    // kept in a local because the views below point into it.
    std::string list = GameConfigParams::hasParam(kJavaMethodsSetting)
                           ? GameConfigParams::getParam(kJavaMethodsSetting)
                           : std::string(kDefaultJavaMethods);
    std::string_view rest = list;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        // Entries must match exactly, without trimming: in "Pay, Exit" the second entry is " Exit"
        // and does not allow "Exit". An empty name is refused even where two commas in a row make
        // an empty entry.
        if (rest.substr(0, comma) == method) return !method.empty();
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

std::string SDKBase::ApiUrl(std::string_view path) {
    return GameConfigParams::getParam("api_ip") + std::string(path);
}

std::string SDKBase::GetPlatformName() const {
    return CallString("GetPlatformName").value_or("");
}

bool SDKBase::CallBool(std::string_view method) const {
    return engine::JavaBridge::isAndroid() && jo.callBool(method);
}

std::optional<std::string> SDKBase::CallString(std::string_view method) const {
    if (!engine::JavaBridge::isAndroid()) return std::nullopt;
    return jo.callString(method);
}

void SDKBase::ReInitSDK() {
    // The Java side is given this object's name, because its answers come back as messages to a
    // named object.
    Call("ReInitSDK", {gameObject()->name()});
}

void SDKBase::Login() {
    Call("Login", {gameObject()->name()});
}

void SDKBase::ChangeUser() {
    Call("ChangeUser");
}

void SDKBase::PayFixed(const Args&) {
    Log::info("SDKBase PayFixed: this edition has no payment");
}

bool SDKBase::IsInitSuccess() const {
    return CallBool("IsInitSuccess");
}

void SDKBase::UserCenter() const {
    Call("UserCenter");
}

bool SDKBase::IsSupportLogout() const {
    return !engine::JavaBridge::isAndroid() || CallBool("IsSupportLogout");
}

void SDKBase::Logout() const {
    Call("Logout");
}

bool SDKBase::IsSupportExit() const {
    return CallBool("IsSupportExit");
}

void SDKBase::Exit() const {
    Call("Exit");
}

// Pairs keep their order and duplicates, and nothing is URL-decoded. "token=ab=c&x&userid=7" gives
// token "ab" and userid "7"; with wholeValue the token is "ab=c".
SDKBase::Pairs SDKBase::SplitPairs(std::string_view data, bool wholeValue) {
    Pairs pairs;
    while (!data.empty()) {
        std::size_t amp = data.find('&');
        std::string_view pair = data.substr(0, amp);
        data = amp == std::string_view::npos ? std::string_view() : data.substr(amp + 1);
        std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view value = pair.substr(eq + 1);
        pairs.emplace_back(pair.substr(0, eq),
                           wholeValue ? value : value.substr(0, value.find('=')));
    }
    return pairs;
}

std::string SDKBase::TextOf(const engine::Value& arg) {
    switch (arg.kind()) {
        case engine::ValueKind::Bool:
            return arg.asBool() ? "True" : "False";
        case engine::ValueKind::Int:
            return std::to_string(arg.asInt());
        case engine::ValueKind::Float: {
            std::array<char, 32> text{};
            // to_chars writes the shortest text that reads back as the same number, independent of
            // locale: 0.5 gives "0.5" and 2.0 gives "2". It adds no terminator, so the length
            // comes from the end pointer; 32 characters are enough for a double.
            auto end = std::to_chars(text.data(), text.data() + text.size(), arg.asFloat()).ptr;
            return std::string(text.data(), end);
        }
        case engine::ValueKind::Text:
            return arg.asText();
        default:
            return {};
    }
}

std::string SDKBase::WithoutToken(std::string_view data) {
    std::string shown;
    while (true) {
        std::size_t amp = data.find('&');
        std::string_view pair = data.substr(0, amp);
        // A token pair keeps its key and loses everything up to the next "&", further "=" signs
        // included: "userid=7&token=ab=c&type=1" becomes "userid=7&token=&type=1". Other pairs are
        // copied unchanged, even those without "=".
        shown += pair.starts_with("token=") ? std::string_view("token=") : pair;
        if (amp == std::string_view::npos) return shown;
        shown += '&';
        data = data.substr(amp + 1);
    }
}

namespace {

// Text that is not JSON gives the client no token; a literal "token" key is still left out.
std::string withoutTokenText(std::string_view json) {
    static constexpr std::string_view kKey = "\"token\"";
    std::string shown;
    std::size_t at = 0;
    while (true) {
        std::size_t key = json.find(kKey, at);
        if (key == std::string_view::npos) break;
        std::size_t pos = key + kKey.size();
        while (pos < json.size() && (json[pos] == ' ' || json[pos] == ':' || json[pos] == '\t'))
            ++pos;
        // No quoted value follows the key, so the text is copied up to this point and the search
        // goes on from here. pos lies past the key, so the loop always advances.
        if (pos >= json.size() || json[pos] != '"') {
            shown += json.substr(at, pos - at);
            at = pos;
            continue;
        }
        // A backslash skips the character after it, so an escaped quote does not end the value.
        // With a backslash as the last character end lands one past the text, hence the min below.
        std::size_t end = pos + 1;
        while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
        // Copies up to and including the opening quote; the next copy starts at the closing one,
        // so {"token":"a\"b"} becomes {"token":""}.
        shown += json.substr(at, pos + 1 - at);
        at = std::min(end, json.size());
    }
    shown += json.substr(at);
    return shown;
}

void leaveOutTokens(engine::Json& node) {
    if (node.is_object()) {
        for (auto& [key, value] : node.items()) {
            if (key == "token") {
                // The value is replaced whatever its kind, so an object or array under "token"
                // goes entirely and needs no descent.
                value = "";
            } else {
                leaveOutTokens(value);
            }
        }
    } else if (node.is_array()) {
        for (engine::Json& element : node) leaveOutTokens(element);
    }
}

}  // namespace

std::string SDKBase::WithoutTokenValue(std::string_view text,
                                       const std::optional<engine::Json>& reply) {
    if (!reply) return withoutTokenText(text);
    // The tree the client reads its token from, so that no spelling of the key or kind of value
    // slips past.
    engine::Json shown = *reply;
    // Only the copy is blanked; AuthLogin still reads the real token from its own reply.
    leaveOutTokens(shown);
    return shown.dump();
}

std::string SDKBase::JsonText(const engine::Json& object, const char* member) {
    if (!object.is_object()) return {};
    auto found = object.find(member);
    // A null member counts as absent; dump() would otherwise return the text "null".
    if (found == object.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    return found->dump();
}

void SDKBase::OnAuthLogin(const std::string& data) {
    ReadLoginData(data, "account");
}

// Editions differ in the key that names the account, so it is passed in; the base uses "account".
// Empty data starts the login again and leaves any data already held untouched.
void SDKBase::ReadLoginData(const std::string& data, std::string_view accountKey) {
    Log::info("SDKBase----------OnAuthLogin-------\t" + WithoutToken(data));
    if (data.empty()) {
        Login();
        return;
    }
    // The raw text is kept besides the parsed values, since StartAuthLogin checks for it and an
    // edition may read further pairs from it.
    loginAuthData = data;
    for (const auto& [key, value] : SplitPairs(data)) {
        if (key == accountKey) {
            Log::info("account:" + value);
            ServerConfig::userID(value);
        } else if (key == "token") {
            ServerConfig::Token(value);
        }
    }
    OpenServerList();
}

void SDKBase::OpenServerList() {
    Loginregister* login = Loginregister::Instance();
    // Without a login screen there is no panel to change, and the values already stored stay in
    // place.
    if (!login) return;
    login->CloseStartPanel();
    login->TryShowServerList(true);
}

void SDKBase::OnLoginFail(const std::string& reason) {
    Log::info("OnLoginFail:" + reason);
    if (Loginregister* login = Loginregister::Instance()) login->ReOpenStartPanel();
}

void SDKBase::OnPaySuccess(const std::string& info) {
    if (!info.empty()) Log::info(info);
    MsgUtil::dispatchToLua({"ON_PAY_SUCCESS"});
}

void SDKBase::OnPayFail(const std::string& errMsg) {
    // Scripts hear of the failure first, whatever the text holds. Each "orderid" pair in it then
    // has that order reported as failed: "orderid=A17" posts A17 with status 4.
    MsgUtil::dispatchToLua({"ON_PAY_FAIL", errMsg});
    for (const auto& [key, value] : SplitPairs(errMsg)) {
        if (key != "orderid") continue;
        Log::info("orderid:" + value);
        startRoutine(DoChangeOrderState(CHANGE_ORDER_STATE_URL(), value, kOrderStatePayFailed));
    }
}

void SDKBase::OnSDKInitSuccess() {
    SDKInterface::IsSDKInit = true;
}

void SDKBase::OnSDKInitFail() {
    ReInitSDK();
}

void SDKBase::OnLogoutSuccess() {
    isLogout = true;
    QOR_ConnectionManager::loginOut();
}

void SDKBase::OnLogoutFail(const std::string& message) {
    MsgUtil::dispatchToLua({"ON_LOGOUT_FAIL", message});
}

void SDKBase::ConfirmExit() {
    MsgUtil::dispatchToLua({"ON_DO_EXIT"});
    engine::Application::quit();
}

void SDKBase::DoExit() {
    // An exit flow of the SDK takes precedence, and the game's own question is then not shown.
    if (IsSupportExit()) {
        Exit();
        return;
    }
    // A second request while the question is open closes it, so Back both opens and withdraws it.
    // The kind is compared so that another open dialog is not taken for the question.
    if (TipDialog::IsOpen() && TipDialog::type == kQuestionDialog) {
        TipDialog::destory();
        return;
    }
    TipDialog::Show(
        QOR_Language::getValue("107497"), VoidCallback::bind(this, &SDKBase::ConfirmExit), {},
        TextMgr::getUITranslation("确定"), TextMgr::getUITranslation("取消"), 2, kQuestionDialog);
}

void SDKBase::ReLogin() {
    Loginregister* login = Loginregister::Instance();
    if (!login) return;
    login->TryShowServerList(false);
    Loginregister::CreateLoginPanel(login->startPanel.get());
}

void SDKBase::DoLogin() {
    Log::info("SDKBase-----------DoLogin------\t" + ServerConfig::userID());
    MsgUtil::callFunc("userInfoComplete");
}

void SDKBase::StartAuthLogin() {
    // AuthLogin normally clears this data once its request has ended, so another check needs a new
    // login callback first, unless the edition keeps the data.
    if (loginAuthData) {
        startRoutine(AuthLogin());
        return;
    }
    ReLogin();
}

engine::Routine SDKBase::AuthLogin() {
    engine::WebForm form;
    form.add("server_id", std::to_string(ServerConfig::serverId));
    form.add("platform", GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM));
    form.add("platform_id", "1");
    // Must come before the wait: the Russian override builds its fields from loginAuthData, which
    // may be cleared below.
    AddAuthFields(form);
    auto request = post(VERIFY_LOGIN_URL(), form);
    co_await engine::waitFor(request);

    // Applies to a failed request as well as to an answered one, so by default login data serves a
    // single check.
    if (!KeepsLoginData()) loginAuthData.reset();
    if (request->hasError()) {
        Log::info(AuthErrorLog() + request->error());
        ReLogin();
        co_return;
    }
    std::string text = request->text();
    auto reply = engine::JsonReader::parse(text);
    Log::info(AuthTextLog() + WithoutTokenValue(text, reply));
    auto code = reply ? errorCode(*reply) : std::nullopt;
    // An empty optional does not equal 0, so this branch also guarantees that reply holds a value.
    if (code == 0) {
        // From here on the identifier and token of the account service replace those the SDK
        // delivered; a member the reply lacks is stored as "".
        ServerConfig::userID(JsonText(*reply, "uid"));
        ServerConfig::Token(JsonText(*reply, "token"));
        // The edition's hook runs before DoLogin tells the scripts, so that what it loads, such as
        // the Russian price table, is already there when they react.
        OnAuthAccepted(*reply);
        DoLogin();
        co_return;
    }
    // A reply without an error code is no acceptance: it carries no account.
    if (!code) Log::error(AuthErrorLog() + "the reply is not an object with error_code");
    // The hook comes before the new login, which gives an edition the chance to drop data that was
    // just refused. A failed request does not come this way and so does not count as a refusal.
    OnAuthRefused();
    ReLogin();
}

// The parameters are taken by value because the routine outlives the call that starts it;
// references could dangle after the wait.
engine::Routine SDKBase::DoGetOrderId(std::string url, LuaDelegate successCb, LuaDelegate errorCb,
                                      Args args) {
    // Both identifier and price are read below without further checks. With fewer arguments
    // neither callback is called.
    if (args.size() < 2) {
        Log::error("GetOrderId needs the item identifier and the price");
        co_return;
    }
    engine::WebForm form;
    form.add("server_id", std::to_string(ServerConfig::serverId));
    form.add("user_id", ServerConfig::userID());
    form.add("player_id", std::to_string(GlobalVar::roleId));
    form.add("itemid", TextOf(args[0]));
    form.add("money", TextOf(args[1]));
    form.add("platform_id", std::to_string(SDKInterface::PlatformId()));
    form.add("platform", GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM));
    if (std::string currency = orderCurrency(form, args); !currency.empty()) Log::info(currency);
    // Seven is the number of fields added above for every edition; the currency fields come after
    // them and have their own log line.
    Log::info(requestLine(url, form, 7));
    _orderSuccCb = successCb;
    _orderErrorCb = errorCb;
    auto request = post(url, form);
    co_await engine::waitFor(request);

    if (request->hasError()) {
        Log::info("返回错误:" + request->error());
        // The routine's own copy of the callback is used, not the member, which another order
        // started during the wait would have overwritten.
        if (errorCb) errorCb({args[0], request->error()});
        co_return;
    }
    Log::info("返回结果:" + request->text());
    // This means only that a reply arrived. Its text is passed on unparsed, so the scripts must
    // judge whether the order was granted.
    if (successCb) successCb({args[0], request->text()});
}

// The order identifier is a copy too: OnPayFail passes a value from a temporary list that is gone
// by the time the reply arrives.
engine::Routine SDKBase::DoChangeOrderState(std::string url, std::string orderid, int status) {
    engine::WebForm form;
    form.add("orderid", orderid);
    form.add("status", std::to_string(status));
    Log::info(requestLine(url, form, 2));
    auto request = post(url, form);
    co_await engine::waitFor(request);
    Log::info(request->hasError() ? "返回错误:" + request->error() : "返回结果:" + request->text());
}
