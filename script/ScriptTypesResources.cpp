/*
 * Registers the resource pipeline with the script type registry: load requests, the load manager,
 * the loaded results, configuration and URL helpers, and sprite setters. declareResources is the
 * entry point and passes the same registry through one helper per group. The groups meet in their
 * signatures: LoadManager's getResource accepts either string keys or a LoadRequest and yields a
 * shared LoadParam, which returnResource takes back. Where a C++ name has several overloads, the
 * cast around the member pointer decides which of them scripts can reach.
 */
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "resources/BundleLoadParam.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/LoadParam.h"
#include "resources/LoadRequest.h"
#include "resources/SpriteManager.h"
#include "resources/UrlManager.h"
#include "resources/UrlStruct.h"
#include "script/ScriptTypes.h"

namespace ScriptTypes {
namespace {

// Builds the script enum from the C++ one by walking its integer values, so the names come from
// loadFileTypeName and are not repeated here.
void declareLoadFileType(engine::TypeRegistry& r) {
    auto e = r.defineEnum<LoadFileType>("LoadFileType");
    // The bound is inclusive and relies on the enumerators running from 0 without gaps, with
    // BINARY as the highest. If BINARY were 3, the loop would register 0, 1, 2 and 3, four entries
    // in all. An enumerator placed after BINARY would be left out of the script enum, and a gap
    // would pass loadFileTypeName a value that has no enumerator.
    for (int i = 0; i <= static_cast<int>(LoadFileType::BINARY); ++i)
        e.value(loadFileTypeName(static_cast<LoadFileType>(i)), static_cast<LoadFileType>(i));
}

void declareLoadRequest(engine::TypeRegistry& r) {
    using T = LoadRequest;
    // The three delegate types are nested in LoadRequest, so each is registered with its owner's
    // name as the second argument. That keeps a short name such as ErrorDelegate tied to this
    // class.
    r.defineCallback<T::DownCompleteDelegate>("DownCompleteDelegate", "LoadRequest");
    r.defineCallback<T::ErrorDelegate>("ErrorDelegate", "LoadRequest");
    r.defineCallback<T::ProcessDelegate>("ProcessDelegate", "LoadRequest");
    // TIME_OUT is registered as a field despite its constant-like name: a pointer to the variable
    // is passed, not its value. url gets a single accessor, while keepTime gets a reading and a
    // writing one, chosen by signature because both share the name.
    r.declare<LoadRequest>("LoadRequest")
        .field("TIME_OUT", &T::TIME_OUT)
        .field("fileType", &T::fileType)
        .field("isTimeOut", &T::isTimeOut)
        .field("priority", &T::priority)
        .field("checkDep", &T::checkDep)
        .property("url", &T::url)
        .property("keepTime", overload<float() const>(&T::keepTime),
                  overload<void(float)>(&T::keepTime))
        .method("requestURl", &T::requestURl)
        .method("AddRequester", &T::AddRequester)
        .method("DelRequester", &T::DelRequester)
        .method("startLoad", &T::startLoad)
        .method("Check", &T::Check)
        .method("getResource", &T::getResource)
        .method("errorText", &T::errorText)
        .method("EncodePath", &T::EncodePath);
}

void declareLoadManager(engine::TypeRegistry& r) {
    using T = LoadManager;
    // getInstance is registered as a method, so scripts call it, unlike the Instance property of
    // GameConnection, which they read. Both getResource overloads go under one script name and
    // differ in their first parameter, a string key or a LoadRequest. The two returnResource forms
    // differ in length: two arguments, or four ending in a GameObject pointer. Changing any of
    // these C++ signatures means changing the matching cast, or the code stops compiling.
    r.declare<LoadManager>("LoadManager")
        .constant("LOADER_TYPE_N", T::LOADER_TYPE_N)
        .constant("LOADER_TYPE_T", T::LOADER_TYPE_T)
        .constant("LOADER_TYPE_U", T::LOADER_TYPE_U)
        .constant("LOADER_TYPE_M", T::LOADER_TYPE_M)
        .constant("LOADER_TYPE_B", T::LOADER_TYPE_B)
        .method(
            "getInstance", +[] { return held(T::getInstance()); })
        .method("Load", &T::Load)
        .method("LoadWithDep", &T::LoadWithDep)
        .method("LoadImg", &T::LoadImg)
        .method("LoadSceneBundle", &T::LoadSceneBundle)
        .method("LoadModuleResource", &T::LoadModuleResource)
        .method("LoadMap", &T::LoadMap)
        .method("LoadOnBackGround", &T::LoadOnBackGround)
        .method("LoadAudio", &T::LoadAudio)
        .method("LoadMpt", &T::LoadMpt)
        .method("LoadBackGround", &T::LoadBackGround)
        .method("LoadTxt", &T::LoadTxt)
        .method("LoadLua", &T::LoadLua)
        .method("LoadJson", &T::LoadJson)
        .method("LoadFont", &T::LoadFont)
        .method("LoadSync", &T::LoadSync)
        .method("LoadModuleSync", &T::LoadModuleSync)
        .method("getResource",
                overload<std::shared_ptr<LoadParam>(std::string_view, std::string_view)>(
                    &T::getResource))
        .method("getResource",
                overload<std::shared_ptr<LoadParam>(const LoadRequest&, std::string_view)>(
                    &T::getResource))
        .method(
            "returnResource",
            overload<void(const std::shared_ptr<LoadParam>&, std::string_view)>(&T::returnResource))
        .method("returnResource",
                overload<void(const std::shared_ptr<LoadParam>&, std::string_view, std::string_view,
                              engine::GameObject*)>(&T::returnResource))
        .method("hasResource", &T::hasResource)
        .method("SetSprite", &T::SetSprite)
        .method("SetTexture", &T::SetTexture);
}

void declareLoadParams(engine::TypeRegistry& r) {
    using T = LoadParam;
    // Reference handling is visible to scripts from both ends: getOut and returnTo on the one
    // side, referenceCount, checkRes and checkDispose on the other. lastUseTime has one accessor
    // and so no registered setter, in contrast to keepTime.
    r.declare<LoadParam>("LoadParam")
        .field("fileType", &T::fileType)
        .field("text", &T::text)
        .field("url", &T::url)
        .field("otherLoadParam", &T::otherLoadParam)
        .property("keepTime", overload<float() const>(&T::keepTime),
                  overload<void(float)>(&T::keepTime))
        .property("lastUseTime", &T::lastUseTime)
        .method("getOut", &T::getOut)
        .method("returnTo", &T::returnTo)
        .method("haveEle", &T::haveEle)
        .method("referenceCount", &T::referenceCount)
        .method("checkRes", &T::checkRes)
        .method("checkDispose", &T::checkDispose)
        .method("Destroy", &T::Destroy)
        .method("printReference", &T::printReference);
    // returnTo appears here as well as on the base LoadParam. The cast picks the form with two
    // strings and a GameObject pointer, so that is the bundle version scripts are given.
    r.declare<BundleLoadParam>("BundleLoadParam")
        .base<LoadParam>()
        .method("getSceneObject", &BundleLoadParam::getSceneObject)
        .method("returnTo", overload<void(std::string_view, std::string_view, engine::GameObject*)>(
                                &BundleLoadParam::returnTo))
        .property("instanceNum", &BundleLoadParam::instanceNum);
}

void declareConfig(engine::TypeRegistry& r) {
    using G = GameConfigParams;
    // The KEY_ entries are fields and not constants, so they are bound by address and follow the
    // variable instead of a value taken at registration.
    r.declare<GameConfigParams>("GameConfigParams")
        .field("KEY_Version", &G::KEY_Version)
        .field("KEY_UpdateServer", &G::KEY_UpdateServer)
        .field("KEY_DEBUG", &G::KEY_DEBUG)
        .field("KEY_PLATFORM", &G::KEY_PLATFORM)
        .method("readFromText", &G::readFromText)
        .method("setParam", &G::setParam)
        .method("getParam", &G::getParam)
        .method("hasParam", &G::hasParam)
        .method("getString", &G::getString)
        .method("IsActive", &G::IsActive)
        .method("isForgien", &G::isForgien)
        .method("isForgienPath", &G::isForgienPath);
    using U = UrlManager;
    // Most FIX_ names are constants whose values are passed in at registration, but FIX_RESOURCE
    // is a property and goes through an accessor. UPLOAD_HEAD_URL and DOWNLOAD_HEAD_URL look like
    // constants yet are methods, so scripts have to call them. The getter signature for
    // serverRootPath carries no const, unlike the keepTime getters above; the cast must match the
    // declared function exactly to select it.
    r.declare<UrlManager>("UrlManager")
        .constant("FIX_AUDIO", U::FIX_AUDIO)
        .constant("FIX_CONFIGS", U::FIX_CONFIGS)
        .constant("FIX_FILE_PATH", U::FIX_FILE_PATH)
        .constant("FIX_HTTP", U::FIX_HTTP)
        .constant("FIX_IMAGES", U::FIX_IMAGES)
        .constant("FIX_MAPS", U::FIX_MAPS)
        .constant("FIX_SLANT", U::FIX_SLANT)
        .constant("NAME_QUEST_MARK", U::NAME_QUEST_MARK)
        .property("FIX_RESOURCE", &U::FIX_RESOURCE)
        .field("serverRes", &U::serverRes)
        .field("loadWithOutWIFI", &U::loadWithOutWIFI)
        .method("GetAudioPath", &U::GetAudioPath)
        .method("GetImagesPath", &U::GetImagesPath)
        .method("GetConfigPath", &U::GetConfigPath)
        .method("GetMapPath", &U::GetMapPath)
        .method("ModelPath", &U::ModelPath)
        .method("ModuleAtlasPath", &U::ModuleAtlasPath)
        .method("GetInlayFilePath", &U::GetInlayFilePath)
        .property("ResourcesRootPath", &U::ResourcesRootPath)
        .method("getUrl", &U::getUrl)
        .method("GetServerFilePath", &U::GetServerFilePath)
        .method("GetPlistPath", &U::GetPlistPath)
        .method("getLocalResourcePath", &U::getLocalResourcePath)
        .method("isNewestFileInInlay", &U::isNewestFileInInlay)
        .method("GetPath", &U::GetPath)
        .method("getNewTime", &U::getNewTime)
        .property("serverRootPath", overload<const std::string&()>(&U::serverRootPath),
                  overload<void(std::string)>(&U::serverRootPath))
        .method("UPLOAD_HEAD_URL", &U::UPLOAD_HEAD_URL)
        .method("DOWNLOAD_HEAD_URL", &U::DOWNLOAD_HEAD_URL)
        .method("LuaPath", &U::LuaPath);
    // Only the three kind constants and the type field are exposed, which is enough for a script
    // to compare a result's type with kPackage, kLocal or kServer.
    r.declare<UrlStruct>("UrlStruct")
        .constant("kPackage", UrlStruct::kPackage)
        .constant("kLocal", UrlStruct::kLocal)
        .constant("kServer", UrlStruct::kServer)
        .field("type", &UrlStruct::type);
}

void declareSprites(engine::TypeRegistry& r) {
    using S = SpriteManager;
    // No instance accessor is registered for SpriteManager, and the entry consists purely of
    // setter methods, so it offers scripts no readable state.
    r.declare<SpriteManager>("SpriteManager")
        .method("SetSprite", &S::SetSprite)
        .method("SetMainSprite", &S::SetMainSprite)
        .method("SetCommonSprite", &S::SetCommonSprite)
        .method("SetIconSprite", &S::SetIconSprite)
        .method("SetEmojSprite", &S::SetEmojSprite)
        .method("SetGameLoginSprite", &S::SetGameLoginSprite)
        .method("SetGray", &S::SetGray)
        .method("SetTextGray", &S::SetTextGray)
        .method("SetDeepGray", &S::SetDeepGray);
}

}  // namespace

// A new group needs its own call here; a helper that is defined but not called registers nothing,
// and its types stay unknown to scripts.
void declareResources(engine::TypeRegistry& registry) {
    declareLoadFileType(registry);
    declareLoadRequest(registry);
    declareLoadManager(registry);
    declareLoadParams(registry);
    declareConfig(registry);
    declareSprites(registry);
}

}  // namespace ScriptTypes
