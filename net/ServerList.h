#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "net/AreaFlag.h"
#include "net/ServerInfo.h"
#include "net/ServerListReply.h"
#include "net/ZoneInfo.h"
#include "ui/UIEventListener.h"

namespace engine {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine
class LoadRequest;
class MyToggle;
class ServerListCell;
class SimpleBg;
class ZoneItem;

// The server-list panel of the login scene: asks the account service for the servers the
// account may enter, shows zones, recommended and last-login servers, keeps the selected
// server's header, and on start fills the login values and verifies the account. It shows the
// login notice first. Main thread only.
class ServerList : public engine::Component {
  public:
    // Launch setting of the built-in list's login sign.
    static constexpr const char* kTestSignSetting = "iossign";
    static constexpr const char* kDefaultTestSign = "b41f6a0e8c27d953e1a04b7f6c85d210";
    static constexpr const char* kTestAddress = "test.server.invalid";
    static constexpr const char* kSelectServerKey = "selectServer";
    static constexpr int kRowHeight = 66;
    static constexpr int kListHeight = 370;
    static constexpr int kZoneExtraHeight = 68;

    static ServerList* Instance() { return instance.get(); }
    static inline bool isNeedLoadServerList = true;
    static inline bool initConfig = false;
    // The built-in list of the review build; its sign comes from a launch setting.
    static std::string testServerList();

    const std::optional<ServerInfo>& selectServerInfo() const { return _selectServerInfo; }
    void selectServerInfo(std::optional<ServerInfo> info);

    void loadServerList();
    void StartLoadServerList();
    // The request address from the launch configuration; every value percent-encoded.
    static std::string ServerListUrl();
    void loadServerError(const std::string& error);
    void SetServerListData(const std::string& jsonData);
    int InitRecommend();
    void SetLastServerInfo(const ServerListReply& data);
    std::vector<ServerInfo> GetRecommendServerList() const;
    std::vector<ServerInfo> GetServerInfoListByZoneId(std::int32_t zoneid) const;
    void SetSelectServerInfo();
    void onStart(const UIEventListener::Arguments& args);
    void DoAuthLogin();

    void InitUI(engine::GameObject* obj);
    void showList(const UIEventListener::Arguments&);
    void onBack(const UIEventListener::Arguments&);
    void OnClickZoneItem(bool isSelect, MyToggle* toggle);
    void ShowZoneServerList(std::int32_t zoneId);
    void ResizeRecommend(int recommendCount);
    void InitEnUI();
    void InitAreaToggle();
    void OnClickAreaItem(bool isSelect, MyToggle* toggle);

    void StartLoadNotice();
    void ShowNotice(const std::string& data);
    void OnClickCloseNotice(const UIEventListener::Arguments&);
    void NotNoticeHandle();
    void onAnnounce(const UIEventListener::Arguments&);
    void OnShowSdkMenu(const UIEventListener::Arguments&);
    void OnCSCenterClick(const UIEventListener::Arguments&) {}
    void SetPlateMessage(const std::any& e);
    void StartLoadLoginAreaByIp();
    void StartLoadLoginAreaBySDK() {}
    // The code of a country-code reply, none for no text.
    std::optional<std::string> GetCountryCode(const std::string& json);
    void SetCountryCodeData(const std::string& text);
    // The first area in file order that lists the code; "America" otherwise.
    std::string CheckTheRightAreaTag(const std::optional<std::string>& cc) const;
    void loadCountryCodeError(const std::string& error);
    // Lower-case hexadecimal MD5 of the text's bytes.
    static std::string convertToMd5(const std::string& sourceStr);

    // Given by the scene's stub.
    engine::Ref<engine::GameObject> btnBack, btnStart, btnSdkMenu, loginPanel;

    engine::Ref<SimpleBg> bg;
    engine::Ref<engine::GameObject> btnclose;
    engine::Ref<engine::Text> _lblServerName, _lblZoneName, openTimeText;
    engine::Ref<engine::Image> _lblServerState;
    engine::Ref<engine::GameObject> loginContainerObject, recommendGo, recommendListGo, lastLoginGo,
        loginListGo, zoneListGo, zoneItem, serverListGo, serverItem, serverListObject,
        AnnouncementBtn, m_AreaListGo;
    engine::Ref<engine::Transform> recommendContent, loginContent, zoneContent, serverContent,
        Banhaobg;
    engine::Ref<MyToggle> recommendItem;
    std::int32_t curZoneId = -1;
    std::vector<std::pair<std::string, engine::Ref<MyToggle>>> m_AreaItems;
    bool m_HadInitToggle = false;

    std::vector<ZoneInfo> zoneList;
    std::map<std::int32_t, std::size_t> zoneMap;
    std::vector<ServerInfo> serverList;
    std::map<std::int32_t, std::size_t> serverMap;
    std::vector<std::int32_t> lastLoginServers;
    std::string m_RecommendAreaName;
    std::vector<std::pair<AreaFlag, std::vector<engine::Ref<ZoneItem>>>> m_AreaZoneInfoList;
    std::vector<std::pair<AreaFlag, std::vector<engine::Ref<ServerListCell>>>> m_AreaRecommendList;
    std::int32_t m_FirstLoginRecomServerId = 0;

    engine::Ref<engine::GameObject> noticePanel;
    engine::Ref<engine::Text> noticeNameText, noticeText;
    engine::Ref<engine::Transform> noticeNameBg, noticeContent;
    std::string NoticeText;
    engine::Ref<engine::GameObject> koPanel;
    std::string BanHaoText;
    // Area name to its country codes, in file order.
    std::vector<std::pair<std::string, std::vector<std::string>>> CountryCodeCfg;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine FetchServerListInfo(std::string url);
    engine::Routine FetchNotice(std::string url);
    engine::Routine FetchBanHao(std::string url);
    engine::Routine RequestIpApi();
    void InitKoUI();
    void showPlate(const std::string& text);
    static void onPlateLoaded(LoadRequest& request, const std::any& customParam);
    static void onPlateFailed(LoadRequest& request);
    std::optional<std::string> countryCode;
    void InitZoneList(const std::vector<ZoneInfo>& zones);
    void InitServerList(const std::vector<ServerInfo>& servers);
    void InitLastLoginServer(const std::vector<std::int32_t>& ids);
    void InitNoticeUI();
    // Selects the server when the list knows it; false (nothing selected) otherwise.
    bool selectById(std::int32_t id);
    ServerListCell* makeRow(engine::Transform* content, const ServerInfo& info);
    std::vector<engine::Ref<ServerListCell>>& areaRows(AreaFlag area);
    std::vector<engine::Ref<ZoneItem>>& areaZones(AreaFlag area);
    // The rule after the last-login one for English editions.
    std::int32_t englishChoice(const ServerListReply& data) const;
    static void showMessage(const std::string& text);

    static inline engine::Ref<ServerList> instance;
    std::optional<ServerInfo> _selectServerInfo;
};
