/*
 * The contract between windows and QOR_ModuleConfig, which reads visibility, layer and child index
 * to order them and writes depths and black masks back.
 */
#pragma once

#include "ui/QOR_WinParam.h"

// A native window the registry can close and re-stack.
class QOR_IWindow {
  public:
    virtual ~QOR_IWindow() = default;
    virtual void destroy() = 0;
    virtual int getWindowDepth() const = 0;
    virtual void setBlackMaskFun(bool value) = 0;
    virtual void show(const QOR_WinParam& value) = 0;
    // Receives the layer number plus 100 for each shown window below it in that layer.
    virtual void updateWindowDepth(int depth) = 0;
    virtual int childIndex() const = 0;
    virtual void setChildIndex(int index) = 0;
    virtual bool isFullSizeWin() const = 0;
    virtual bool isModel() const = 0;
    virtual bool isShow() const = 0;
    virtual void setIsShow(bool show) = 0;
    virtual int layer() const = 0;
    virtual bool showBlackMask() const = 0;
};
