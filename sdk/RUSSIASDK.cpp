#include "sdk/RUSSIASDK.h"

#include "resources/ServerConfig.h"

std::string RUSSIASDK::SubmitText(const engine::Value& arg) const {
    std::string text = TextOf(arg);
    if (text == "ServerName") return ServerConfig::serverName;
    if (text == "userID") return ServerConfig::userID();
    return text;
}
