/*
 * Checks which of three login panels is active after each step of the login flow, using an object
 * tree built by hand. SetUp hangs the panels under the fixture's canvas; a test then sets the
 * parameters, initialises the SDK, creates the component on the start panel and runs frame() so
 * that it starts. Results are read from shown(), the error label, ServerConfig and the key-value
 * store. The component instance and the configuration are static state, so TearDown resets them
 * between tests.
 */
#include <string>
#include <vector>

#include "core/MsgUtil.h"
#include "data/QOR_Language.h"
#include "engine/java/JavaBridge.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "net/Loginregister.h"
#include "net/ServerList.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "support/LogCapture.h"
#include "ui/UiPackageFixture.h"

// The login scene's panels under "UIRoot": the start panel, "Panel" with the account form and
// the server-list panel.
class LoginregisterTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        engine::KeyValueStore::reload();
        auto* panel = child("Panel", canvas->gameObject());
        form = child("LoginPanel", panel);
        account = child("LoginID", form)->addComponent<engine::InputField>();
        password = child("LoginPwd", form)->addComponent<engine::InputField>();
        errorLabel = child("ErrorLabel", form)->addComponent<engine::Text>();
        loginButton = child("LoginBg", form);
        serverList = child("serverListpanel", panel);
        start = child("StartPanel", canvas->gameObject())->addComponent<engine::RectTransform>();
    }
    // ServerList::isNeedLoadServerList is not among the state reset here, so a test that reads it
    // has to assign it first.
    void TearDown() override {
        Loginregister::instance = nullptr;
        SDKInterface::reset();
        engine::JavaBridge::reset();
        GameConfigParams::reset();
        ServerConfig::reset();
        engine::KeyValueStore::reload();
        UiPackageTest::TearDown();
    }
    // The RectTransform is requested before transform() is read, so parenting already works on the
    // object's final transform.
    static engine::GameObject* child(const std::string& name, engine::GameObject* parent) {
        auto* object = engine::GameObject::create(name);
        engine::RectTransform::of(object);
        object->transform()->setParent(parent->transform(), false);
        return object;
    }
    // Gives one digit per panel, so "010" means that the form alone is active. Comparing the whole
    // string also catches a panel left open by mistake.
    std::string shown() const {
        std::string state;
        for (auto* object : {start->gameObject(), form, serverList})
            state += object->activeSelf() ? "1" : "0";
        return state;  // start panel, form, server list
    }

    engine::GameObject* form = nullptr;
    engine::GameObject* serverList = nullptr;
    engine::GameObject* loginButton = nullptr;
    engine::InputField* account = nullptr;
    engine::InputField* password = nullptr;
    engine::Text* errorLabel = nullptr;
    engine::Component* start = nullptr;
};

TEST_F(LoginregisterTest, WithoutAnSdkOrInTheEditorTheAccountFormIsShown) {
    for (const char* edition : {"ko", "en"}) {
        SCOPED_TRACE(edition);
        GameConfigParams::setParam("platform", edition);
        // "ko" runs with the editor switch at 0 and "en" with it at 1; both runs must end on the
        // account form.
        GameConfigParams::setParam("OPEN_EDITORTEST", std::string(edition) == "en" ? "1" : "0");
        SDKInterface::Init();
        // The previous round left the start panel inactive, so it is switched on again before the
        // component is created.
        start->gameObject()->setActive(true);
        Loginregister::CreateLoginPanel(start);
        frame();
        EXPECT_EQ(shown(), "010");
        SDKInterface::reset();
        Loginregister::instance = nullptr;
    }
}

TEST_F(LoginregisterTest, AnSdkLoginBeforeTheComponentStartedShowsTheListOnceItStarts) {
    GameConfigParams::setParam("platform", "en");
    SDKInterface::Init();
    Loginregister* login = Loginregister::CreateLoginPanel(start);
    // No frame has run yet, so the request is merely remembered in isNeedShowServerList; the first
    // frame carries it out and clears the flag.
    login->TryShowServerList(true);
    EXPECT_TRUE(login->isNeedShowServerList);
    frame();
    EXPECT_FALSE(login->isNeedShowServerList);
    // The desktop SDK has answered the login meanwhile, which closed the start panel.
    EXPECT_EQ(shown(), "001");
}

TEST_F(LoginregisterTest,
       AShowRequestAfterTheComponentStartedSwitchesAtOnceAndADirectOneBeforeIsRefused) {
    GameConfigParams::setParam("platform", "ko");
    SDKInterface::Init();
    Loginregister* login = Loginregister::CreateLoginPanel(start);
    LogCapture log;
    // Unlike TryShowServerList, the direct call is not deferred: it sets _hasError and logs an
    // error. The component still starts normally afterwards and shows the form.
    login->ShowServerList(true);
    EXPECT_TRUE(login->_hasError);
    EXPECT_EQ(log.errors, std::vector<std::string>{"还没Start就调用了ShowServerList"});
    frame();
    EXPECT_EQ(shown(), "010");
    login->TryShowServerList(true);
    EXPECT_EQ(shown(), "001");
    // Hiding the list does not bring the form back, so no panel is left active.
    login->TryShowServerList(false);
    EXPECT_EQ(shown(), "000");
}

TEST_F(LoginregisterTest, TheAccountFormChecksItsFieldsBeforeOpeningTheServerList) {
    // Stored before the component starts, because the account field is filled from this key at
    // start-up.
    engine::KeyValueStore::setString(ServerConfig::kUserIdKey, "stored");
    GameConfigParams::setParam("platform", "ko");
    SDKInterface::Init();
    Loginregister* login = Loginregister::CreateLoginPanel(start);
    frame();
    EXPECT_EQ(account->text(), "stored");
    EXPECT_EQ(password->text(), "");

    account->setText("");
    login->onLogin({});
    EXPECT_EQ(errorLabel->text(), QOR_Language::getValue(107484));
    login->isConnect = false;
    // The password is still empty at this call; the message changes and the form stays open.
    account->setText("player9");
    login->onLogin({});
    EXPECT_EQ(errorLabel->text(), QOR_Language::getValue(107485));
    EXPECT_EQ(shown(), "010");

    login->isConnect = true;
    password->setText("pw");
    // Lowered first, so that a true value afterwards can come from nowhere but onLogin.
    ServerList::isNeedLoadServerList = false;
    login->onLogin({});
    EXPECT_TRUE(ServerList::isNeedLoadServerList);  // another account than the stored one
    EXPECT_EQ(ServerConfig::userID(), "player9");
    EXPECT_EQ(ServerConfig::Token(), "pw");
    EXPECT_EQ(engine::KeyValueStore::getString(ServerConfig::kUserIdKey), "player9");
    EXPECT_EQ(shown(), "001");

    // The stored account is now "player9" as well, so the same login must leave the flag down.
    ServerList::isNeedLoadServerList = false;
    login->onLogin({});
    EXPECT_FALSE(ServerList::isNeedLoadServerList);
}
