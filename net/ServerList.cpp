/*
 * Drives the server choice on the login screen: notice, server list, selection and the hand-over
 * to login. Start binds the widgets and starts the notice request; closing the notice, or having
 * none to show, leads to the server list, for English builds by way of a country lookup that picks
 * a region. SetServerListData turns the reply into zone tabs, rows and a default selection, and
 * onStart copies the selected server into ServerConfig before DoAuthLogin. Requests run as
 * coroutines that resume into these methods. zoneMap and serverMap hold indexes into zoneList and
 * serverList, so each map is rebuilt with its list.
 */
#include "net/ServerList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/RemoteLogSender.h"
#include "core/TimeManager.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/DataAsset.h"
#include "engine/codec/Md5.h"
#include "engine/codec/UrlCodec.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/web/HostResolver.h"
#include "engine/web/WebRequest.h"
#include "interp/host/ScriptManager.h"
#include "net/ServerListCell.h"
#include "net/ZoneItem.h"
#include "resources/BundleOpeningRule.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/LoadRequest.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "resources/ServerConfig.h"
#include "resources/SpriteManager.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"
#include "ui/ConnectingView.h"
#include "ui/MyToggle.h"
#include "ui/SimpleBg.h"
#include "ui/TipDialog.h"
#include "world/QOR_MapConfig.h"

using engine::Log;

namespace {

// Exists for its constructor, which runs during static initialization; no other code here refers
// to it.
const engine::ComponentRegistration<ServerList> registration(engine::ComponentModule::MainGame,
                                                             "ServerList");

// The names serve as object names of the region toggles under AreaMenu and are compared with
// m_RecommendAreaName, so the spelling must match in both places. The order matters too: when the
// recommended region has no servers, InitAreaToggle takes the first filled one in this order.
constexpr std::pair<const char*, AreaFlag> kAreas[] = {
    {"America", AreaFlag::America}, {"Asia", AreaFlag::Asia}, {"Europe", AreaFlag::Europe}};

// A null root gives null, so lookups can be chained: if one object of the path is absent,
// everything looked up below it becomes null as well, and the other helpers here accept that.
engine::GameObject* childOf(engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    engine::Transform* found = root->transform()->find(path);
    return found ? found->gameObject() : nullptr;
}

// Passes null through, so the result of childOf can be given to it unchecked.
template <typename T>
T* componentOf(engine::GameObject* object) {
    return object ? object->getComponent<T>() : nullptr;
}

engine::Transform* transformOf(engine::GameObject* object) {
    return object ? object->transform() : nullptr;
}

void setActive(engine::GameObject* object, bool active) {
    if (object) object->setActive(active);
}

void onClick(engine::GameObject* object, UIEventListener::VoidDelegate action) {
    if (object) UIEventListener::Get(object)->onClick = std::move(action);
}

// Destroys the shown children of a container; the hidden template stays.
void clearRows(engine::Transform* content, const engine::GameObject* keep = nullptr) {
    if (!content) return;
    // Runs from the last child to the first, because destroyImmediate removes the child at once
    // and would shift the indexes still to be visited.
    for (std::size_t i = content->childCount(); i-- > 0;) {
        engine::GameObject* object = content->child(i)->gameObject();
        if (object != keep && object->activeSelf()) engine::Object::destroyImmediate(object);
    }
}

// Changes the height only; the width is read back and kept. An object without a RectTransform is
// left alone.
void setHeight(engine::GameObject* object, float height) {
    auto* rect = componentOf<engine::RectTransform>(object);
    if (!rect) return;
    rect->setSizeDelta({rect->sizeDelta().x, height});
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty match is found at every
// position and the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Gives minutes precision with padded fields, for example 2018-08-08 20:10, which is 16 characters
// and fits the buffer with its terminator.
std::string dateText(const engine::DateTime& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", date.year(), date.month(),
                  date.day(), date.hour(), date.minute());
    return text;
}

std::int64_t nowSeconds() {
    return TimeManager::Instance().NowUtcTime();
}

}  // namespace

// Builds a reply with one zone and one server as JSON text, so that it passes through the same
// parsing as a downloaded list. The server's zone must equal the zoneId of the zone entry, and
// default_server must equal its server_id, or the zone name and the default selection would not be
// found.
std::string ServerList::testServerList() {
    std::string sign = GameConfigParams::hasParam(kTestSignSetting)
                           ? GameConfigParams::getParam(kTestSignSetting)
                           : kDefaultTestSign;
    engine::Json server = {{"server_id", 1001},
                           {"default", 0},
                           {"open_time", "2018-08-08 20:10:00"},
                           {"domain", kTestAddress},
                           {"max_online", nullptr},
                           {"name", "测试服"},
                           {"server_addr", kTestAddress},
                           {"server_port", 8030},
                           {"status", 1},
                           {"flag", 2},
                           {"zone", 1000},
                           {"tick", 1495160547},
                           {"sign", sign},
                           {"text", ""},
                           {"online", 0},
                           {"open_unix_time", 1533730200},
                           {"combined_server_id", 0},
                           {"market", ""},
                           {"charname", ""},
                           {"charlevel", 0}};
    engine::Json list = {{"zone", engine::Json::array({{{"zoneId", 1000}, {"zoneName", "所有"}}})},
                         {"server", engine::Json::array({server})},
                         {"lastLogin", engine::Json::array()},
                         {"default_server", 1001}};
    return list.dump();
}

void ServerList::Awake() {
    instance = this;
    InitNoticeUI();
    InitKoUI();
}

// Applies to the Korean platform alone; elsewhere the panel is found but left as it is. The editor
// test setting skips even the lookup.
void ServerList::InitKoUI() {
    if (GameConfigParams::getParam("OPEN_EDITORTEST") == "1") return;
    koPanel = childOf(engine::GameObject::find("UIRoot"), "Panel/KoPanel");
    if (!koPanel) {
        Log::info("可能有版本跳过了gamelogin的更新");
        return;
    }
    if (SDKInterface::REAL_PLATFORM != SDKInterface::PLATFORM_KOREA) return;
    koPanel->setActive(true);
    onClick(childOf(koPanel.get(), "bg/ConfirmButton"),
            [this](const auto& args) { OnCSCenterClick(args); });
}

// Clears the pointer only if it still refers to this object: when a newer list has already run its
// Awake, that one must stay registered.
void ServerList::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void ServerList::Start() {
    // Must be set before InitUI, which can reach loadServerList within the same call when the
    // notice is skipped; with the flag unset that call would return without loading.
    isNeedLoadServerList = true;
    engine::Application::setRunInBackground(true);
    engine::Application::setSleepTimeout(engine::Application::kNeverSleep);
    QOR_MapConfig::updateScreen();
    if (auto* picture = childOf(gameObject(), "bg")) bg = picture->addComponent<SimpleBg>();
    // Registered before the configuration load is started, so a message raised in the course of
    // that load finds its listener. InitUI handles a configuration that is ready by then.
    MsgUtil::addEventListener("SetPlateMessage",
                              MsgUtil::funcDelegate::bind(this, &ServerList::SetPlateMessage));
    if (!initConfig) {
        initConfig = true;
        QOR_ConfigManager::getInstance().initCreateRoleConfig();
    }
    InitUI(gameObject());
}

void ServerList::Update() {
    QOR_FrameTimerManager::frameHandleOncePerFrame();
}

// Looks up every widget first, then binds the clicks, and only then starts the requests, whose
// results write to those widgets. An object that is absent in the scene leaves a null reference,
// which later code checks before use.
void ServerList::InitUI(engine::GameObject* obj) {
    obj->setLayer(8);
    loginContainerObject = childOf(obj, "loginContainerObject");
    serverListObject = childOf(obj, "serverListObject");
    engine::GameObject* header = loginContainerObject.get();
    engine::GameObject* lists = serverListObject.get();
    btnclose = childOf(lists, "bg/BtnClose");
    _lblServerName = componentOf<engine::Text>(childOf(header, "serverName_bg/lblServerName"));
    _lblZoneName = componentOf<engine::Text>(childOf(header, "serverName_bg/lblZoneName"));
    _lblServerState = componentOf<engine::Image>(childOf(header, "serverName_bg/lblServerState"));
    recommendGo = childOf(lists, "RecommendObject");
    recommendListGo = childOf(recommendGo.get(), "RecommendList");
    recommendContent = transformOf(childOf(recommendListGo.get(), "Viewport/Content"));
    lastLoginGo = childOf(recommendGo.get(), "LastLogin");
    loginListGo = childOf(lastLoginGo.get(), "LoginList");
    loginContent = transformOf(childOf(loginListGo.get(), "Viewport/Content"));
    recommendItem = componentOf<MyToggle>(childOf(lists, "ZoneObject/RecommendZone"));
    zoneListGo = childOf(lists, "ZoneObject/ZoneList");
    zoneContent = transformOf(childOf(zoneListGo.get(), "Viewport/Content"));
    zoneItem = childOf(zoneListGo.get(), "Viewport/Content/ZoneItem");
    serverListGo = childOf(lists, "ServerList");
    serverContent = transformOf(childOf(serverListGo.get(), "Viewport/Content"));
    serverItem = childOf(serverListGo.get(), "Viewport/Content/ServerItem");
    openTimeText = componentOf<engine::Text>(childOf(lists, "OpenTimeText"));
    Banhaobg = transformOf(childOf(obj, "bg"));
    AnnouncementBtn = childOf(header, "announcement");
    // The recommendation tab shares its handler with the zone tabs; OnClickZoneItem tells it apart
    // by the object name RecommendZone.
    if (auto* tab = recommendItem.get())
        tab->AddListener([this](bool on, MyToggle* toggle) { OnClickZoneItem(on, toggle); });

    auto start = [this](const auto& args) { onStart(args); };
    auto back = [this](const auto& args) { onBack(args); };
    onClick(btnStart.get(), start);
    onClick(childOf(header, "start"), start);
    onClick(btnBack.get(), back);
    onClick(btnclose.get(), back);
    onClick(childOf(header, "serverName_bg"), [this](const auto& args) { showList(args); });
    onClick(AnnouncementBtn.get(), [this](const auto& args) { onAnnounce(args); });
    // Stays hidden until ShowNotice has a notice to display, as the button reopens the stored
    // text.
    setActive(AnnouncementBtn.get(), false);
    if (!GameConfigParams::hasParam("nosdkmenu") && btnSdkMenu) {
        btnSdkMenu->setActive(true);
        onClick(btnSdkMenu.get(), [this](const auto& args) { OnShowSdkMenu(args); });
    }
    setActive(lists, false);

    // Both flags are set before onConfirmContinue2 is called, so that call already sees them.
    // loadServerList makes the opposite call, pauseToUpdate, before it fetches the list.
    QOR_AutoUpdateUtil::isInitServerList = true;
    UrlManager::loadWithOutWIFI = true;
    QOR_UpdateResourceBackground::onConfirmContinue2();
    Log::info("登录背景加载完成");
    // With no server selected yet this blanks the name, zone, state and opening time, so texts
    // placed in the scene do not show.
    SetSelectServerInfo();
    // The close handler is also the step that leads on to the server list, so calling it directly
    // skips the notice without breaking the sequence.
    if (GameConfigParams::hasParam("iosexamine")) {
        OnClickCloseNotice({});
    } else {
        StartLoadNotice();
    }
    // The configuration may be complete before this screen opens, and then waiting for the event
    // alone could leave the text unshown.
    if (QOR_ConfigManager::getInstance().inited) SetPlateMessage({});
    const std::string edition = GameConfigParams::getParam("platform");
    if (!GameConfigParams::isForgien(edition)) {
        startRoutine(FetchBanHao(
            GameConfigParams::getParam("api_ip") +
            "/api/apicopyright/_info?channel=" + engine::UrlCodec::queryEscape(edition)));
    }
    InitEnUI();
}

// Without the panel the notice widgets stay null, and FetchNotice then goes straight on to the
// server list.
void ServerList::InitNoticeUI() {
    noticePanel = childOf(engine::GameObject::find("UIRoot"), "Panel/NoticePanel");
    engine::GameObject* panel = noticePanel.get();
    if (!panel) {
        Log::info("可能有版本跳过了gamelogin的更新");
        return;
    }
    noticeNameBg = transformOf(childOf(panel, "bg/Middle/TitleBg"));
    noticeNameText = componentOf<engine::Text>(childOf(panel, "bg/Middle/TitleBg/Title"));
    noticeContent = transformOf(childOf(panel, "bg/Middle/ContentList/Viewport/Content"));
    noticeText =
        componentOf<engine::Text>(childOf(panel, "bg/Middle/ContentList/Viewport/Content/Notice"));
    onClick(childOf(panel, "bg/ConfirmButton"),
            [this](const auto& args) { OnClickCloseNotice(args); });
}

void ServerList::StartLoadNotice() {
    ConnectingView::Show(TextMgr::getUITranslation("获取公告"), 0);
    std::string url = GameConfigParams::getParam("api_ip") + "/api/notice/_login?channel=" +
                      engine::UrlCodec::queryEscape(GameConfigParams::getParam("platform"));
    startRoutine(FetchNotice(std::move(url)));
}

// The address is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could outlive the caller's string once the routine is suspended.
engine::Routine ServerList::FetchNotice(std::string url) {
    std::int64_t started = TimeManager::Instance().NowUtcTimeMS();
    auto request = engine::WebRequest::get(std::move(url));
    request->send();
    co_await engine::waitFor(request);
    Log::info("公告加载时间:" + std::to_string(TimeManager::Instance().NowUtcTimeMS() - started));
    // A failed request must not stop the login: it is treated like a closed notice. The panel is
    // tested only after the wait, since it can disappear while the request runs.
    if (request->hasError() || !noticePanel) {
        OnClickCloseNotice({});
    } else {
        NoticeText = request->text();
        ShowNotice(NoticeText);
    }
    ConnectingView::Hide();
}

// Used for the first display after the download and again by the announcement button. Empty data
// or a display value of "0" means there is no notice: the sequence goes on as if it had been
// closed, and the button is hidden.
void ServerList::ShowNotice(const std::string& data) {
    auto tree = engine::JsonReader::parse(data);
    const engine::Json* notice = tree && tree->is_object() ? &*tree : nullptr;
    // A key that is absent, or data that is not a JSON object, gives an empty string, so the code
    // below needs no further checks.
    auto field = [&](const char* key) {
        return notice ? JsonUtil::getString(notice, key).value_or("") : std::string();
    };
    if (data.empty() || field("display") == "0") {
        OnClickCloseNotice({});
        NotNoticeHandle();
        return;
    }
    if (auto* title = noticeNameText.get()) {
        title->setText(field("title"));
        // Fits the background to the title, which therefore has to be set first: a preferred width
        // of 200 gives a background 260 wide. The height is kept.
        if (auto* rect = componentOf<engine::RectTransform>(
                noticeNameBg ? noticeNameBg->gameObject() : nullptr))
            rect->setSizeDelta({title->preferredWidth() + 60, rect->sizeDelta().y});
    }
    if (auto* content = noticeText.get()) {
        content->setText(field("content"));
        // The scroll content takes the height the text asks for, measured after the text is set,
        // so a long notice can be scrolled to its end.
        setHeight(noticeContent ? noticeContent->gameObject() : nullptr,
                  content->preferredHeight());
    }
    ConnectingView::Hide();
    setActive(noticePanel.get(), true);
    setActive(AnnouncementBtn.get(), true);
}

// The junction between notice and server list. It runs each time the notice is closed, also after
// a reopening, but both branches test isNeedLoadServerList, so a list that is loading or loaded is
// not requested again.
void ServerList::OnClickCloseNotice(const UIEventListener::Arguments&) {
    setActive(noticePanel.get(), false);
    if (SDKInterface::IsEn) {
        StartLoadLoginAreaByIp();
    } else {
        loadServerList();
    }
}

engine::Routine ServerList::FetchBanHao(std::string url) {
    Log::info(url);
    std::int64_t started = TimeManager::Instance().NowUtcTimeMS();
    auto request = engine::WebRequest::get(std::move(url));
    request->send();
    co_await engine::waitFor(request);
    if (request->hasError()) {
        Log::error("版号加载失败:" + request->error());
        co_return;
    }
    BanHaoText = request->text();
    Log::info("版号加载时间:" + std::to_string(TimeManager::Instance().NowUtcTimeMS() - started) +
              BanHaoText);
    // An empty reply changes nothing, which leaves the text of the banhao_cfg table in use. A
    // reply of "0" is passed on as well, because SetPlateMessage has to take a shown panel away.
    if (!BanHaoText.empty()) SetPlateMessage({});
}

// Text fetched by FetchBanHao takes precedence over the banhao_cfg table, and "0" means that no
// text is wanted. It runs from the event, from InitUI and after the fetch, so the text may be
// known or still empty. Without a parent it returns early and keeps the listener for a later
// event.
void ServerList::SetPlateMessage(const std::any&) {
    engine::Transform* parent = Banhaobg.get();
    if (!parent) return;
    if (BanHaoText == "0") {
        MsgUtil::removeEventListener("SetPlateMessage");
        Log::info("后台配置不需要版号!");
        // The table text may have been shown before the reply arrived, so the panel is hidden
        // again. The name searched for is the one onPlateLoaded gives to its copy, and the two
        // must stay equal.
        if (engine::Transform* shown = parent->find("VEXABanhaoPanel(Clone)"))
            shown->gameObject()->setActive(false);
        return;
    }
    auto& config = QOR_ConfigManager::getInstance();
    auto table = config.getJsonTable("banhao_cfg");
    const engine::Json* rows = table && table->is_object() ? table.get() : nullptr;
    if (!rows && BanHaoText.empty()) {
        Log::error("banhao_cfg 读取不到!!!");
        Log::error(std::string("配置加载完成: ") + (config.inited ? "True" : "False"));
    }
    std::optional<std::string> text;
    if (!BanHaoText.empty()) {
        text = BanHaoText;
    } else if (rows) {
        // The column is named after the platform: for a platform called abc the key is "abc.show".
        // Without such an entry text stays unset and no panel is loaded.
        text = JsonUtil::getString(rows, SDKInterface::CUR_PLATFORM() + ".show");
    }
    if (text) showPlate(*text);
    // One handled event is enough, whether or not a text was found; FetchBanHao calls this method
    // directly and does not depend on the listener.
    MsgUtil::removeEventListener("SetPlateMessage");
}

// The callbacks are static and receive the list as a Ref inside the parameter, not as a captured
// pointer, because the bundle can finish loading after the list is gone.
void ServerList::showPlate(const std::string& text) {
    LoadManager::getInstance().LoadSceneBundle(
        "ui/panelpref/vexabanhaopanel",
        LoadRequest::DownCompleteDelegate(&ServerList::onPlateLoaded),
        std::make_pair(engine::Ref<ServerList>(this), text),
        LoadRequest::ErrorDelegate(&ServerList::onPlateFailed), {}, 2, 5, false);
}

void ServerList::onPlateLoaded(LoadRequest& request, const std::any& customParam) {
    // The pointer form of any_cast gives null for another type instead of throwing. The type must
    // match the pair built in showPlate exactly, or the panel is silently not shown.
    const auto* param =
        std::any_cast<std::pair<engine::Ref<ServerList>, std::string>>(&customParam);
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(request, "gopool");
    auto prefab = LoadManager::GetSceneObject(result, "vexabanhaopanel");
    // Given back before the checks below, so that each early return leaves the pool balanced.
    loader.returnResource(result, "gopool");
    ServerList* list = param ? param->first.get() : nullptr;
    // The player may have left the list while the panel loaded: then there is nowhere to show it.
    if (!list || !list->Banhaobg) return;
    if (!prefab) {
        Log::error("版号信息加载失败,预制体更新失败!");
        return;
    }
    engine::GameObject* copy = prefab->instantiate(list->Banhaobg.get());
    copy->setName("VEXABanhaoPanel(Clone)");
    copy->transform()->setLocalPosition({0, -330, 0});
    copy->transform()->setLocalScale({1, 1, 1});
    if (auto* label = componentOf<engine::Text>(childOf(copy, "BanhaoText")))
        label->setText(param->second);
}

void ServerList::onPlateFailed(LoadRequest&) {
    Log::error("版号信息加载失败,预制体更新失败!");
}

// Does nothing once the server list has been requested, so closing a reopened notice does not
// repeat the lookup. It is also the retry action of loadCountryCodeError.
void ServerList::StartLoadLoginAreaByIp() {
    if (!isNeedLoadServerList) return;
    ConnectingView::Show(TextMgr::getUITranslation("获取定位"), 0);
    startRoutine(RequestIpApi());
}

// Works in a fixed order: the country code of the player's address, then the table of regions,
// then the match of both, and the server list last. The list has to wait, because InitRecommend
// and InitAreaToggle read m_RecommendAreaName while they build the screen.
engine::Routine ServerList::RequestIpApi() {
    GlobalVar::m_IsIpApiLoaded = false;
    // Drops the code of an earlier attempt, so a failed request cannot be matched with an old
    // country.
    countryCode.reset();
    std::int64_t started = TimeManager::Instance().NowUtcTimeMS();
    auto request = engine::WebRequest::get(GameConfigParams::getParam("api_ip") + "api/apitest/en" +
                                           UrlManager::getNewTime());
    request->send();
    co_await engine::waitFor(request);
    Log::info("ip-api加载时间:" + std::to_string(TimeManager::Instance().NowUtcTimeMS() - started));
    if (request->hasError()) {
        loadCountryCodeError(request->error());
    } else {
        countryCode = GetCountryCode(request->text());
    }
    std::string path = LoadManager::checkLoadFilePath(
        UrlManager::GetRealResourcesRootPath("ui/countrycode/countrycode", false).rsUrl);
    Log::info("加载国家代码 " + path);
    auto file = engine::WebRequest::get(LoadRequest::EncodePath(path, "", "", true));
    file->send();
    co_await engine::waitFor(file);
    // A file that cannot be read or opened is no error here: the null is carried through the next
    // steps, and the match falls back to America if the table is empty.
    auto bundle =
        file->hasError() ? nullptr : BundleOpeningRule::open(*file, "解密文件1:", "AB获取失败1:");
    auto asset =
        bundle ? bundle->load<engine::DataAsset>("countrycode", engine::AssetKind::Text) : nullptr;
    if (asset) {
        // The string is built with an explicit length, since the bytes of an asset need not end
        // with a zero. It is a copy, so the bundle can be unloaded afterwards together with its
        // asset.
        SetCountryCodeData(std::string(reinterpret_cast<const char*>(asset->bytes().data()),
                                       asset->bytes().size()));
    }
    if (bundle) bundle->unload(true);
    m_RecommendAreaName = CheckTheRightAreaTag(countryCode);
    loadServerList();
}

// Any text that is not empty sets the loaded flag, even if it holds no countryCode.
// CheckTheRightAreaTag therefore tests both the flag and the code.
std::optional<std::string> ServerList::GetCountryCode(const std::string& json) {
    if (json.empty()) {
        GlobalVar::m_IsIpApiLoaded = false;
        return std::nullopt;
    }
    auto tree = engine::JsonReader::parse(json);
    auto code =
        tree && tree->is_object() ? JsonUtil::getString(&*tree, "countryCode") : std::nullopt;
    GlobalVar::m_IsIpApiLoaded = true;
    Log::info("CountryCode:  " + code.value_or(""));
    return code;
}

// Reads one region per line, the name first and its country codes after it. "Asia,CN,JP" becomes
// the region Asia with the codes CN and JP. An earlier table is replaced.
void ServerList::SetCountryCodeData(const std::string& text) {
    CountryCodeCfg.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        // On the last line end is npos; the resulting count is larger than the text, and substr
        // cuts it to what is left.
        std::string line = text.substr(start, end - start);
        std::vector<std::string> fields;
        std::size_t from = 0;
        while (true) {
            std::size_t comma = line.find(',', from);
            fields.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        std::string area = fields.front();
        fields.erase(fields.begin());
        // Lines without a region name are dropped, among them the empty one that follows a final
        // line break.
        if (!area.empty()) CountryCodeCfg.emplace_back(std::move(area), std::move(fields));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// The first region in table order that lists the code wins. With "Asia,CN,JP" the code JP gives
// Asia, while a code that is not listed, or no code at all, gives America. The comparison is
// exact, so case and spaces count.
std::string ServerList::CheckTheRightAreaTag(const std::optional<std::string>& cc) const {
    if (GlobalVar::m_IsIpApiLoaded && cc) {
        for (const auto& [area, codes] : CountryCodeCfg) {
            if (std::find(codes.begin(), codes.end(), *cc) != codes.end()) return area;
        }
    }
    return "America";
}

void ServerList::loadCountryCodeError(const std::string& error) {
    GlobalVar::m_IsIpApiLoaded = false;
    TipDialog::Show(error, VoidCallback::bind(this, &ServerList::StartLoadLoginAreaByIp), {},
                    TextMgr::getUITranslation("重试"), std::nullopt, 1, 0);
}

std::string ServerList::convertToMd5(const std::string& sourceStr) {
    return engine::Md5::hex(engine::asBytes(sourceStr));
}

void ServerList::NotNoticeHandle() {
    setActive(AnnouncementBtn.get(), false);
}

// Shows the text stored by FetchNotice; nothing is downloaded again.
void ServerList::onAnnounce(const UIEventListener::Arguments&) {
    ShowNotice(NoticeText);
}

void ServerList::OnShowSdkMenu(const UIEventListener::Arguments&) {
    SDKInterface::ShowSdkMenu({});
}

void ServerList::loadServerList() {
    if (!isNeedLoadServerList) return;
    // Cleared before the request starts, so a second closing of the notice during the download
    // cannot start another one. A failed request or a refused reply sets it again.
    isNeedLoadServerList = false;
    QOR_UpdateResourceBackground::pauseToUpdate();
    if (!GameConfigParams::hasParam("iosexamine")) {
        StartLoadServerList();
        return;
    }
    // The value of iosexamine is the server address itself. The replacements work on the JSON text
    // and hit every occurrence: "1001" stands in server_id and in default_server, so both change
    // together and the default still names the one server.
    std::string list =
        replaceAll(testServerList(), kTestAddress, GameConfigParams::getParam("iosexamine"));
    list = replaceAll(list, "8030", GameConfigParams::getParam("iosport"));
    list = replaceAll(list, "1001", GameConfigParams::getParam("iosserverid"));
    SetServerListData(list);
}

// Values that come from settings are escaped before they are joined to the address. The optional
// parameters market and platform_second are left out entirely when they are not set, and the
// channel "test" asks for the servers of all channels.
std::string ServerList::ServerListUrl() {
    auto value = [](std::string_view text) { return engine::UrlCodec::queryEscape(text); };
    std::string channel = GameConfigParams::getParam("platform");
    if (channel == "test") channel = "all";
    std::string base = GameConfigParams::getParam("api_ip");
    // Adds the separator only if the setting does not end with one, so both spellings give the
    // same address.
    if (!base.ends_with('/')) base += '/';
    std::string url = base + "api/server/_list?channel=" + value(channel) +
                      "&uid=" + value(ServerConfig::userID()) +
                      "&time=" + std::to_string(nowSeconds());
    if (GameConfigParams::hasParam("market"))
        url += "&market=" + value(GameConfigParams::getParam("market"));
    if (GameConfigParams::hasParam("CUR_PLATFORM_SECOND"))
        url += "&platform_second=" + value(GameConfigParams::getParam("CUR_PLATFORM_SECOND"));
    std::string version = GameConfigParams::getParam("packversion");
    // Only a version of three parts is sent, and of it the last part: "1.4.27" gives
    // packversion=27, while "1.4" has one dot and adds nothing.
    if (std::count(version.begin(), version.end(), '.') == 2)
        url += "&packversion=" + value(version.substr(version.rfind('.') + 1));
    return url + "&platform_app=android";
}

void ServerList::StartLoadServerList() {
    ConnectingView::Show(TextMgr::getUITranslation("获取服务器列表"), 0);
    startRoutine(FetchServerListInfo(ServerListUrl()));
}

engine::Routine ServerList::FetchServerListInfo(std::string url) {
    std::int64_t started = TimeManager::Instance().NowUtcTimeMS();
    auto request = engine::WebRequest::get(std::move(url));
    request->send();
    co_await engine::waitFor(request);
    Log::info("加载时间:" + std::to_string(TimeManager::Instance().NowUtcTimeMS() - started));
    if (request->hasError()) {
        loadServerError(request->error());
    } else {
        SetServerListData(request->text());
    }
    ConnectingView::Hide();
}

void ServerList::loadServerError(const std::string& error) {
    // After Cancel no request is running, so the next loadServerList call must be allowed through.
    // Retry does not depend on the flag, as it calls StartLoadServerList directly.
    isNeedLoadServerList = true;
    // A timeout is recognised by its name within the error text and gets a translated explanation;
    // any other error is shown as it was reported.
    std::string text =
        error.find("ETIMEDOUT") != std::string::npos
            ? TextMgr::getUITranslation("网络连接超时,请检查网络或切换网络再重新尝试.")
            : error;
    TipDialog::Show(text, VoidCallback::bind(this, &ServerList::StartLoadServerList), {},
                    TextMgr::getUITranslation("重试"), TextMgr::getUITranslation("取消"), 1, 0);
    ConnectingView::Hide();
}

// Parses the whole reply before anything is touched, then rebuilds lists, rows and selection from
// it. Downloaded and locally built lists both end here.
void ServerList::SetServerListData(const std::string& jsonData) {
    std::string error;
    auto reply = ServerListReply::parse(jsonData, SDKInterface::IsEn, &error);
    if (!reply) {
        // The whole reply is refused: the list and the selection stay as they were.
        Log::error("服务器列表无效: " + error);
        isNeedLoadServerList = true;
        TipDialog::Show(error, VoidCallback::bind(this, &ServerList::StartLoadServerList), {},
                        TextMgr::getUITranslation("重试"), TextMgr::getUITranslation("取消"), 1, 0);
        return;
    }
    // The order is binding. Last logins are checked against serverMap, InitRecommend needs zoneMap
    // and the last logins, and SetLastServerInfo reads the region rows that InitRecommend
    // collects. InitAreaToggle comes after them, as it needs the zone tabs and servers of each
    // region.
    InitZoneList(reply->zones);
    InitServerList(reply->servers);
    InitLastLoginServer(reply->lastLogin);
    ResizeRecommend(InitRecommend());
    SetLastServerInfo(*reply);
    if (SDKInterface::IsEn) InitAreaToggle();
    // InitRecommend hides this tab when there is neither a recommended server nor a last login;
    // then the first visible zone tab is opened instead.
    if (auto* tab = recommendItem.get(); tab && tab->gameObject()->activeSelf()) {
        tab->setIsOn(true);
        return;
    }
    if (!zoneContent) return;
    for (std::size_t i = 0; i < zoneContent->childCount(); ++i) {
        engine::GameObject* row = zoneContent->child(i)->gameObject();
        // Skips the hidden template and, in English builds, the tabs of regions that are not
        // chosen.
        if (!row->activeSelf()) continue;
        if (auto* toggle = row->getComponent<MyToggle>()) {
            toggle->setIsOn(true);
            return;
        }
    }
}

// Sorts the zones by descending id and creates a tab for each. zoneMap stores positions in the
// sorted list, so it is filled after the sort, and zoneList must not be reordered later.
void ServerList::InitZoneList(const std::vector<ZoneInfo>& zones) {
    zoneList = zones;
    std::stable_sort(zoneList.begin(), zoneList.end(),
                     [](const ZoneInfo& a, const ZoneInfo& b) { return a.zoneId > b.zoneId; });
    m_AreaZoneInfoList.clear();
    clearRows(zoneContent.get(), zoneItem.get());
    zoneMap.clear();
    for (std::size_t i = 0; i < zoneList.size(); ++i) {
        zoneMap[zoneList[i].zoneId] = i;
        // Without a template no tabs are made, but the map is still filled, so zone names can be
        // looked up.
        if (!zoneItem) continue;
        auto* tab = engine::GameObject::instantiate(*zoneItem, zoneContent.get());
        tab->setActive(true);
        // Places each new tab behind the earlier ones and the template, which keeps the sorted
        // order on screen.
        tab->transform()->setAsLastSibling();
        auto* item = tab->getComponent<ZoneItem>();
        if (!item) item = tab->addComponent<ZoneItem>();
        item->SetData(zoneList[i]);
        if (SDKInterface::IsEn) areaZones(zoneList[i].m_AreaName).push_back(item);
    }
}

void ServerList::InitServerList(const std::vector<ServerInfo>& servers) {
    serverList = servers;
    serverMap.clear();
    // If an id occurs twice the later entry wins, since it overwrites the position stored before.
    for (std::size_t i = 0; i < serverList.size(); ++i) serverMap[serverList[i].serverId] = i;
}

// The order of the ids is kept, because SetLastServerInfo selects the first one. The section is
// hidden when no id is left.
void ServerList::InitLastLoginServer(const std::vector<std::int32_t>& ids) {
    lastLoginServers.clear();
    for (std::int32_t id : ids) {
        // Drops servers that the current list no longer contains. It also protects the row loop
        // below, where operator[] would add an unknown id with position 0 and show the wrong
        // server.
        if (serverMap.contains(id)) lastLoginServers.push_back(id);
    }
    clearRows(loginContent.get());
    for (std::int32_t id : lastLoginServers) makeRow(loginContent.get(), serverList[serverMap[id]]);
    setActive(lastLoginGo.get(), !lastLoginServers.empty());
}

// Returns null if the container or the template is absent, so a caller that uses the cell has to
// check it. The component is added only when the template does not bring one.
ServerListCell* ServerList::makeRow(engine::Transform* content, const ServerInfo& info) {
    if (!content || !serverItem) return nullptr;
    auto* row = engine::GameObject::instantiate(*serverItem, content);
    row->setActive(true);
    auto* cell = row->getComponent<ServerListCell>();
    if (!cell) cell = row->addComponent<ServerListCell>();
    cell->SetData(info);
    return cell;
}

// Creates the entry on first use, so regions stand in the order in which they first got a row, and
// englishChoice goes through them in that order. Use the returned reference at once, since a later
// call may add another entry.
std::vector<engine::Ref<ServerListCell>>& ServerList::areaRows(AreaFlag area) {
    for (auto& [flag, rows] : m_AreaRecommendList) {
        if (flag == area) return rows;
    }
    return m_AreaRecommendList.emplace_back(area, std::vector<engine::Ref<ServerListCell>>{})
        .second;
}

std::vector<engine::Ref<ZoneItem>>& ServerList::areaZones(AreaFlag area) {
    for (auto& [flag, tabs] : m_AreaZoneInfoList) {
        if (flag == area) return tabs;
    }
    return m_AreaZoneInfoList.emplace_back(area, std::vector<engine::Ref<ZoneItem>>{}).second;
}

// Builds the recommended rows, sorts them by region for English builds and makes sure that some
// server is selected if the list has one. The returned number of recommended servers goes to
// ResizeRecommend.
int ServerList::InitRecommend() {
    m_AreaRecommendList.clear();
    clearRows(recommendContent.get());
    auto recommended = GetRecommendServerList();
    for (const auto& info : recommended) {
        ServerListCell* row = makeRow(recommendContent.get(), info);
        auto zone = zoneMap.find(info.zoneId);
        if (SDKInterface::IsEn && row && zone != zoneMap.end())
            areaRows(zoneList[zone->second].m_AreaName).push_back(row);
    }
    if (SDKInterface::IsEn && !m_RecommendAreaName.empty()) {
        for (const auto& [name, area] : kAreas) {
            if (m_RecommendAreaName != name) continue;
            auto& rows = areaRows(area);
            // The rows were added by descending server id, so the front one is the recommended
            // server with the highest id in that region.
            if (!rows.empty() && rows.front())
                m_FirstLoginRecomServerId = rows.front()->serverInfo.serverId;
        }
    }
    // With nothing to show, the recommendation page and its tab disappear and the zone list grows
    // by kZoneExtraHeight.
    if (lastLoginServers.empty() && recommended.empty()) {
        setActive(recommendGo.get(), false);
        if (auto* tab = recommendItem.get()) tab->gameObject()->setActive(false);
        if (auto* rect = componentOf<engine::RectTransform>(zoneListGo.get()))
            setHeight(zoneListGo.get(), rect->sizeDelta().y + kZoneExtraHeight);
    }
    // Only a provisional choice: an existing selection is kept, and SetLastServerInfo may still
    // replace it. It remains when that method finds no known id.
    if (!_selectServerInfo) {
        if (!recommended.empty()) {
            selectServerInfo(recommended.front());
        } else if (!serverList.empty()) {
            selectServerInfo(serverList.front());
        }
    }
    return static_cast<int>(recommended.size());
}

// An unknown id returns false and leaves the selection as it was, so callers can try an id without
// checking it first.
bool ServerList::selectById(std::int32_t id) {
    auto found = serverMap.find(id);
    if (found == serverMap.end()) return false;
    selectServerInfo(serverList[found->second]);
    return true;
}

// Prefers the recommended server of the player's own region, then the first one of any region, and
// last the default of the reply. Ids below 1 count as not set.
std::int32_t ServerList::englishChoice(const ServerListReply& data) const {
    if (m_FirstLoginRecomServerId >= 1) return m_FirstLoginRecomServerId;
    for (const auto& [area, rows] : m_AreaRecommendList) {
        if (!rows.empty() && rows.front()) return rows.front()->serverInfo.serverId;
    }
    return data.defaultServer;
}

// Only one source is tried, in this order: the last login, on the default platform the id stored
// by onStart, in English builds englishChoice, and otherwise the default of the reply. If that id
// is not in the list, the choice made by InitRecommend stays.
void ServerList::SetLastServerInfo(const ServerListReply& data) {
    if (!lastLoginServers.empty()) {
        selectById(lastLoginServers.front());
    } else if (SDKInterface::CUR_PLATFORM() == SDKInterface::PLATFORM_DEFAULT) {
        selectById(engine::KeyValueStore::getInt(kSelectServerKey, -1));
    } else if (SDKInterface::IsEn) {
        selectById(englishChoice(data));
    } else {
        selectById(data.defaultServer);
    }
}

// Picks the entries with flag 1 and puts the highest server id first: 3, 7 and 5 become 7, 5 and
// 3. InitRecommend relies on this when it takes the front element.
std::vector<ServerInfo> ServerList::GetRecommendServerList() const {
    std::vector<ServerInfo> recommended;
    std::copy_if(serverList.begin(), serverList.end(), std::back_inserter(recommended),
                 [](const ServerInfo& info) { return info.flag == 1; });
    std::stable_sort(recommended.begin(), recommended.end(),
                     [](const auto& a, const auto& b) { return a.serverId > b.serverId; });
    return recommended;
}

std::vector<ServerInfo> ServerList::GetServerInfoListByZoneId(std::int32_t zoneid) const {
    std::vector<ServerInfo> servers;
    std::copy_if(serverList.begin(), serverList.end(), std::back_inserter(servers),
                 [zoneid](const ServerInfo& info) { return info.zoneId == zoneid; });
    return servers;
}

// The selection is a copy, so it stays valid when serverList is replaced by a new reply. It then
// keeps the old values until a server is selected again.
void ServerList::selectServerInfo(std::optional<ServerInfo> info) {
    _selectServerInfo = std::move(info);
    SetSelectServerInfo();
}

// Clears all fields first, so nothing of the previous server remains if there is no selection, the
// zone is unknown or the server is already open.
void ServerList::SetSelectServerInfo() {
    if (auto* label = _lblServerName.get()) label->setText("");
    if (auto* label = _lblZoneName.get()) label->setText("");
    if (auto* state = _lblServerState.get()) state->gameObject()->setActive(false);
    if (auto* label = openTimeText.get()) label->setText("");
    if (!_selectServerInfo) return;
    const ServerInfo& info = *_selectServerInfo;
    if (auto* label = _lblServerName.get()) {
        label->setHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
        label->setText(info.serverName);
    }
    if (auto zone = zoneMap.find(info.zoneId); zone != zoneMap.end()) {
        if (auto* label = _lblZoneName.get()) label->setText(zoneList[zone->second].zoneName);
    } else {
        Log::error("请配置服务器所属区");
    }
    if (auto* state = _lblServerState.get()) {
        // The status is part of the sprite name: status 2 gives "dl_rd_02".
        SpriteManager::SetGameLoginSprite(state, "dl_rd_0" + std::to_string(info.status));
        state->gameObject()->setActive(true);
    }
    if (auto* label = openTimeText.get(); label && nowSeconds() < info.time) {
        // The seconds are widened to 64 bits before the multiplication: 1533730200 times 1000 does
        // not fit into 32 bits.
        auto opening = TimeManager::Instance().FROM_UNIXMSTIME(std::int64_t(info.time) * 1000);
        label->setText(replaceAll(QOR_Language::getValue(10026), "{0}", dateText(opening)));
    }
}

void ServerList::showMessage(const std::string& text) {
    TipDialog::Show(text, {}, {}, QOR_Language::getValue(10008), std::nullopt, 1, 0);
}

// Refuses a full or closed server with a message; otherwise it fills ServerConfig, stores the
// choice and begins the login. The capacity test comes first, so a server that is both full and
// closed reports that it is full.
void ServerList::onStart(const UIEventListener::Arguments&) {
    if (zoneList.empty() || !_selectServerInfo) return;
    const ServerInfo info = *_selectServerInfo;
    // A limit of 0 switches the test off. With a limit of 500 the server counts as full from 500
    // players on.
    if (info.maxOnline != 0 && info.online >= info.maxOnline) {
        showMessage(QOR_Language::getValue(10009));
        return;
    }
    if (info.status == 0) {
        showMessage(info.text);
        return;
    }
    Log::info("服务器domain:" + info.domain);
    // The first resolved address is used. If the domain gives none, the addr field of the entry
    // takes its place.
    auto addresses = engine::HostResolver::resolve(info.domain);
    if (addresses.empty()) {
        ServerConfig::single_server(info.addr);
    } else {
        if (engine::HostResolver::isIPv6(addresses.front())) Log::info("发现ipv6网络");
        ServerConfig::single_server(addresses.front());
    }
    ServerConfig::single_port(info.port);
    ServerConfig::flag(info.sign);
    ServerConfig::time(std::to_string(info.time));
    ServerConfig::serverId = info.serverId;
    ServerConfig::serverName = info.serverName;
    RemoteLogSender::platform = GameConfigParams::getParam("platform") + "_" + info.serverName;
    // Stores the id the player picked, not that of the merged server, so the same entry can be
    // selected next time.
    engine::KeyValueStore::setInt(kSelectServerKey, info.serverId);
    engine::KeyValueStore::save();
    // For a merged server only id and name are redirected, after the other values are set: if
    // server 12 was merged into 3, serverId becomes 3, while address, port and sign remain those
    // of 12. When 3 is not in the list, the name of 12 is kept.
    if (info.combined_serverId != 0) {
        ServerConfig::serverId = info.combined_serverId;
        if (auto merged = serverMap.find(info.combined_serverId); merged != serverMap.end())
            ServerConfig::serverName = serverList[merged->second].serverName;
        Log::info("已经合并到服务器:" + std::to_string(info.combined_serverId));
    }
    DoAuthLogin();
}

// Takes the first way that applies: the SDK of a known platform, then the script hook, and finally
// the userInfoComplete event without any verification. With the editor test setting, the SDK and
// the hook are both skipped.
void ServerList::DoAuthLogin() {
    ConnectingView::Show(TextMgr::getUITranslation("登录中..."), 5);
    if (GameConfigParams::getParam("OPEN_EDITORTEST") != "1") {
        SDKInterface::InitData();
        if (SDKInterface::sdkTypes.contains(SDKInterface::REAL_PLATFORM)) {
            SDKInterface::DoAuthLogin();
            return;
        }
        // The hot-fix code that takes the verification over raises the event itself.
        if (ScriptManager::Instance().HackSdkFunction("HackAuthLogin")) return;
    }
    MsgUtil::callFunc("userInfoComplete");
    Log::warning("DoAuthLogin Error, Unknow Platform: " + SDKInterface::REAL_PLATFORM);
}

void ServerList::showList(const UIEventListener::Arguments&) {
    setActive(serverListObject.get(), true);
    setActive(loginContainerObject.get(), false);
}

// Goes back one level: from the server list to the header with the selected server, and from there
// to the login panel.
void ServerList::onBack(const UIEventListener::Arguments&) {
    if (loginContainerObject && loginContainerObject->activeSelf()) {
        gameObject()->setActive(false);
        setActive(loginPanel.get(), true);
        return;
    }
    setActive(serverListObject.get(), false);
    setActive(loginContainerObject.get(), true);
}

// Handles the recommendation tab and the zone tabs. A notification for the zone already shown is
// ignored, so its rows are not built again.
void ServerList::OnClickZoneItem(bool, MyToggle* toggle) {
    if (!toggle) return;
    if (toggle->gameObject()->name() == "RecommendZone") {
        setActive(serverListGo.get(), false);
        setActive(recommendGo.get(), true);
        // Marks that no zone is shown, so choosing the same zone again after the recommendations
        // passes the comparison below and brings its list back.
        curZoneId = -1;
        return;
    }
    auto* item = toggle->gameObject()->getComponent<ZoneItem>();
    if (!item || item->zoneInfo().zoneId == curZoneId) return;
    curZoneId = item->zoneInfo().zoneId;
    ShowZoneServerList(curZoneId);
}

// Builds the rows anew on each change of zone, highest server id first, and swaps the
// recommendation page for the list.
void ServerList::ShowZoneServerList(std::int32_t zoneId) {
    clearRows(serverContent.get(), serverItem.get());
    auto servers = GetServerInfoListByZoneId(zoneId);
    std::stable_sort(servers.begin(), servers.end(),
                     [](const auto& a, const auto& b) { return a.serverId > b.serverId; });
    for (const auto& info : servers) makeRow(serverContent.get(), info);
    setActive(serverListGo.get(), true);
    setActive(recommendGo.get(), false);
}

// Two servers share a row and at most three rows are shown: 1 server needs 1 row, 5 need 3, and 9
// are still limited to 3. Both heights add up to kListHeight, so what the recommendations do not
// use goes to the last logins.
void ServerList::ResizeRecommend(int recommendCount) {
    int rows = std::min(3, (recommendCount + 1) / 2);
    setHeight(recommendListGo.get(), static_cast<float>(rows * kRowHeight));
    setHeight(loginListGo.get(), static_cast<float>(kListHeight - rows * kRowHeight));
}

void ServerList::InitEnUI() {
    if (!SDKInterface::IsEn) return;
    m_AreaListGo = childOf(serverListObject.get(), "AreaMenu");
    m_AreaItems.clear();
    for (const auto& [name, area] : kAreas) {
        auto* toggle = componentOf<MyToggle>(childOf(m_AreaListGo.get(), name));
        // A region without a toggle in the scene is left out of m_AreaItems, so InitAreaToggle
        // neither shows nor chooses it.
        if (!toggle) continue;
        toggle->AddListener([this](bool on, MyToggle* changed) { OnClickAreaItem(on, changed); });
        m_AreaItems.emplace_back(name, toggle);
    }
    setActive(m_AreaListGo.get(), true);
    // The value in use until RequestIpApi has matched the country.
    m_RecommendAreaName = "America";
}

void ServerList::InitAreaToggle() {
    // Kept false while the code switches the toggles itself, so OnClickAreaItem does not show its
    // delay warning for a choice the player did not make.
    m_HadInitToggle = false;
    std::vector<std::pair<MyToggle*, bool>> areas;
    for (const auto& [name, toggle] : m_AreaItems) {
        AreaFlag area = AreaFlag::Asia;
        for (const auto& [areaName, flag] : kAreas) {
            if (name == areaName) area = flag;
        }
        bool filled = false;
        for (const auto& tab : areaZones(area)) {
            // A region counts as filled when at least one of its zones contains a server; zones
            // alone are not enough.
            if (tab && !GetServerInfoListByZoneId(tab->zoneInfo().zoneId).empty()) filled = true;
        }
        if (MyToggle* own = toggle.get()) {
            // Switched off silently, as a notification would run OnClickAreaItem and filter the
            // lists for a region that is not chosen.
            own->setIsOnWithoutNotify(false);
            areas.emplace_back(own, filled);
        }
    }
    MyToggle* chosen = nullptr;
    for (const auto& [toggle, filled] : areas) {
        toggle->gameObject()->setActive(filled);
        if (filled && toggle->gameObject()->name() == m_RecommendAreaName) chosen = toggle;
    }
    for (const auto& [toggle, filled] : areas) {
        // Reached without a choice when the recommended region has no servers; the first filled
        // region is then taken. If none is filled, chosen stays null and no toggle is switched on.
        if (!chosen && filled) chosen = toggle;
    }
    if (chosen) chosen->setIsOn(true);
    m_HadInitToggle = true;
}

void ServerList::OnClickAreaItem(bool isSelect, MyToggle* toggle) {
    if (!toggle) return;
    const std::string& name = toggle->gameObject()->name();
    // The warning is for a player who switches to a region other than the recommended one; the
    // flag excludes the selection made by InitAreaToggle.
    if (name.find(m_RecommendAreaName) == std::string::npos && isSelect && m_HadInitToggle) {
        TipDialog::Show(
            "The select region might have network delay or other network issues.  Are you sure "
            "to switch to this region?",
            {}, {}, "Confirm", "Cancel ", 2, 0);
    }
    AreaFlag chosen = AreaFlag::Asia;
    for (const auto& [areaName, flag] : kAreas) {
        if (name == areaName) chosen = flag;
    }
    // Filters by showing and hiding the existing tabs and rows, so nothing has to be rebuilt. The
    // references are tested because their objects may have been destroyed in the meantime.
    for (const auto& [area, tabs] : m_AreaZoneInfoList) {
        for (const auto& tab : tabs) {
            if (tab) tab->gameObject()->setActive(area == chosen);
        }
    }
    for (const auto& [area, rows] : m_AreaRecommendList) {
        for (const auto& row : rows) {
            if (row) row->gameObject()->setActive(area == chosen);
        }
    }
    // Returns to the recommendations, since the zone shown so far may belong to a region that has
    // just been hidden.
    if (auto* tab = recommendItem.get()) tab->setIsOn(true);
}
