#include "net/QOR_ConnectionManager.h"

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/QOR_TimerFrame.h"
#include "data/QOR_Language.h"
#include "engine/core/Log.h"
#include "ui/TipDialog.h"

void QOR_ConnectionManager::errorAlert(const std::string& msg, bool mustShow) {
    engine::Log::info("提示网络错误" + msg);
    if (!mustShow) {
        if (GlobalVar::reconnect == 1) return;
        if (GlobalVar::mapEnter == 1) {
            pendingMessage = msg;
            return;
        }
    }
    GlobalVar::mapEnter = 0;
    MsgUtil::callFunc("Socket_Dis");
    if (!TipDialog::IsOpen())
        TipDialog::Show(msg, {}, {}, QOR_Language::getValue(10002), std::nullopt, 1, 0);
    tearDown();
}

void QOR_ConnectionManager::tearDown() {
    QOR_FrameTimerManager::getInstance("default")->dispose();
    QOR_FrameTimerManager::getTimer("default")->dispose();
    QOR_FrameTimerManager::getTimer("audioManager")->dispose();
    QOR_FrameTimerManager::clear();
    QOR_ContainerUtil::clearAll();
    MsgUtil::removeAllEventListener();
}
