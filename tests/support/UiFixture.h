#pragma once

#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/RenderFixture.h"

// An overlay canvas over the 800x600 screen and helpers that hang UI objects under it.
class UiTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto* object = engine::GameObject::create("Canvas");
        canvas = object->addComponent<engine::Canvas>();
        engine::RectTransform::of(object);
        canvas->placeRoot();
    }

    // A child of `parent` (the canvas when null) at a position relative to the parent's centre.
    template <typename T = engine::Graphic>
    T* add(const std::string& name, engine::Rect rect, engine::GameObject* parent = nullptr) {
        auto* object = engine::GameObject::create(name);
        auto* rt = engine::RectTransform::of(object);
        object->transform()->setParent((parent ? parent : canvas->gameObject())->transform(),
                                       false);
        rt->setSizeDelta({rect.width, rect.height});
        rt->setAnchoredPosition({rect.x, rect.y});
        if constexpr (std::is_same_v<T, engine::GameObject>) {
            return object;
        } else {
            return object->addComponent<T>();
        }
    }

    // A left press and release at a screen point, a frame each.
    void click(engine::Vector2 p) {
        engine::Input::setMousePosition(p);
        engine::Input::pressMouseButton(0);
        frame();
        engine::Input::releaseMouseButton(0);
        frame();
    }

    engine::Canvas* canvas = nullptr;
};
