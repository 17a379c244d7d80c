/*
 * Runs the login of the "ru" adapter on top of the base's login check: login data from the SDK is
 * stored and copied into ServerConfig, then read again when the check's form is filled in. The
 * outcome decides what survives: an accepted reply installs a price table, a refusal drops the
 * stored data. The launch setting "noauthtype" changes several steps together, so that held login
 * data can be replayed and is kept after the check. The role and server reports share one path,
 * which takes the Java method's name from the last argument.
 */
#include "sdk/RUSSIASDK.h"

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ProtectedStore.h"
#include "engine/web/WebForm.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"

using engine::KeyValueStore;
using engine::Log;
using engine::ProtectedStore;

RUSSIASDK::RUSSIASDK() : ENGLISHISDK(WithoutEditionMessages{}) {
    for (const char* name : {"OnWindowFocusChanged", "OnPayReady", "OnUserAuthFailure",
                             "OnServerChanged", "OnServerChangeError", "OnLanguageChanged"}) {
        registerOperation(
            name, [name](const std::string& info) { Log::info(std::string(name) + ": " + info); });
    }
}

bool RUSSIASDK::NoAuthType() {
    return GameConfigParams::hasParam("noauthtype");
}

std::string RUSSIASDK::SubmitText(const engine::Value& arg) const {
    return GetRealData(TextOf(arg));
}

void RUSSIASDK::Login() {
    // Replay needs data from an earlier login; the first login, and one after a refusal, still
    // goes to the SDK.
    if (NoAuthType() && loginAuthData && !loginAuthData->empty()) {
        Log::info("用旧数据登录");
        OnAuthLogin(*loginAuthData);
        UserCenter();
        return;
    }
    SDKBase::Login();
}

void RUSSIASDK::OnAuthLogin(const std::string& data) {
    Log::info("SDKBase----------OnAuthLogin-------\t" + WithoutToken(data));
    if (data.empty()) {
        Log::info("没有登录数据，重新登录");
        Login();
        return;
    }
    loginAuthData = data;
    for (const auto& [key, value] : SplitPairs(data)) {
        if (key == "userid") {
            Log::info("orguser:" + ServerConfig::userID());
            Log::info("account:" + value);
            ServerConfig::userID(value);
        } else if (key == "token") {
            // With "noauthtype" an empty token leaves the stored one in force, since replayed data
            // may carry none.
            if (NoAuthType() && value.empty()) {
                Log::info("不覆盖之前token");
            } else {
                ServerConfig::Token(value);
            }
        }
    }
    OpenServerList();
    if (NoAuthType()) return;
    RememberToken();
}

void RUSSIASDK::RememberToken() {
    const std::string& user = ServerConfig::userID();
    // An older client kept the token in the clear; it still counts for the comparison.
    std::optional<std::string> remembered = ProtectedStore::getString(user);
    // The plain store is consulted only when the protected one has no entry for this user.
    if (!remembered && KeyValueStore::hasKey(user)) remembered = KeyValueStore::getString(user);
    // An empty optional equals no string, so a user without a remembered token leaves bType as it
    // was.
    if (remembered == ServerConfig::Token()) bType = true;
    ProtectedStore::setString(user, ServerConfig::Token());
    ProtectedStore::save();
    // The plain copy goes only after the protected one has been saved, so an interruption between
    // the two leaves a token to compare with.
    if (KeyValueStore::hasKey(user)) {
        KeyValueStore::deleteKey(user);
        KeyValueStore::save();
    }
}

void RUSSIASDK::SubmitNamedByLast(const Args& args) const {
    // back() on an empty list is undefined, so a call without arguments ends here.
    if (args.empty()) return;
    CommonSubmitData(TextOf(args.back()), args);
}

void RUSSIASDK::SubmitExtendData(const Args& args) {
    if (IsExtraCall(args)) SubmitNamedByLast(args);
}

void RUSSIASDK::CreateRole(const Args& args) {
    SubmitNamedByLast(args);
}

void RUSSIASDK::UpgradeRole(const Args& args) {
    SubmitNamedByLast(args);
}

void RUSSIASDK::UploadOnEnterServer(const Args& args) {
    SubmitNamedByLast(args);
}

void RUSSIASDK::AddAuthFields(engine::WebForm& form) {
    // Whole values are needed here: "token=ab=" yields "ab=", where the split in OnAuthLogin
    // yields "ab". The form and ServerConfig thus both get the full token.
    for (const auto& [key, value] : SplitPairs(loginAuthData.value_or(""), true)) {
        if (key == "userid") {
            Log::info("account:" + value);
            ServerConfig::userID(value);
            form.add("account", ServerConfig::userID());
        } else if (key == "token") {
            ServerConfig::Token(value);
            form.add("token", value);
        } else if (key == "type" && bType) {
            Log::info("type:" + value);
            if (!NoAuthType()) form.add("type", value);
        }
    }
}

bool RUSSIASDK::KeepsLoginData() {
    if (!NoAuthType()) return false;
    Log::info("不清除之前登录数据");
    return true;
}

void RUSSIASDK::OnAuthRefused() {
    Log::error(AuthErrorLog() + "login refused");
    // Runs before the base logs in again, so Login cannot replay refused data even with
    // "noauthtype".
    loginAuthData.reset();
}

void RUSSIASDK::OnAuthAccepted(const engine::Json& reply) {
    std::string price = JsonText(reply, "price");
    bool stored = KeyValueStore::hasKey(localprice);
    if (price.empty()) {
        // A reply without prices falls back on the text saved from an earlier login.
        if (stored) price = KeyValueStore::getString(localprice);
    } else if (!stored || KeyValueStore::getString(localprice) != price) {
        KeyValueStore::setString(localprice, price);
        KeyValueStore::save();
    }
    Log::info("pricedata >>> " + price);
    SDKInterface::Ru_pricedata = ReadPriceTable(price);
}

std::vector<SDKInterface::PriceEntry> RUSSIASDK::ReadPriceTable(const std::string& text) {
    std::vector<SDKInterface::PriceEntry> table;
    auto tree = text.empty() ? std::nullopt : engine::JsonReader::parse(text);
    if (!tree || !tree->is_object()) {
        Log::error("russia price table missing or not an object; no prices");
        return table;
    }
    for (const auto& [packId, package] : tree->items()) {
        SDKInterface::PriceEntry entry{packId};
        bool complete = package.is_object();
        const char* members[] = {"amount", "currency", "image"};
        for (std::size_t i = 0; complete && i < 3; ++i) {
            complete = package.contains(members[i]);
            // Slot 0 holds the package id, so member i lands in slot i + 1: "p1" with amount 5,
            // currency "USD" and image "a" becomes ("p1", "5", "USD", "a"). A null member counts
            // as present and gives "".
            if (complete) entry[i + 1] = JsonText(package, members[i]);
        }
        if (!complete) {
            Log::error("russia price package " + packId + " lacks amount, currency or image");
            continue;
        }
        Log::info("==============RUSSIA================== packId >>> " + entry[0] + " amount >>> " +
                  entry[1] + " currency >>> " + entry[2] + " image >>> " + entry[3]);
        table.push_back(std::move(entry));
    }
    return table;
}
