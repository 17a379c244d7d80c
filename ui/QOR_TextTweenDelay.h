#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "core/QOR_FrameTimeItem.h"
#include "engine/core/Vector2.h"
#include "ui/QOR_TextTweenEffect.h"

// One queued floating text.
struct QOR_TextTweenData {
    // 1 a number, 2 a skill name.
    std::int32_t ttype = 1;
    // The entity the text shows over and the attacker; 0 skips the check.
    std::int64_t showId = 0;
    std::int64_t attackerId = 0;
    std::int32_t type = 0;
    std::int32_t num = 0;
    std::int32_t attSource = 0;
    engine::Vector2 showPos;
    engine::Vector2 attackPos;
    std::string wa;
    std::string wn;
};

// The queue of combat texts: requests wait and are released two at a time every third tick of
// the "default" frame timer, within 0.05 s of real time; those whose entities have gone are
// dropped. Nothing is queued while a full-window panel hides the world. Main thread only.
class QOR_TextTweenDelay {
  public:
    // Skill names are queued only while fewer requests than this wait.
    static constexpr std::size_t kSkillNameLimit = 30;
    static constexpr int kTextsPerRelease = 2;
    static constexpr double kReleaseBudget = 0.05;

    static QOR_TextTweenDelay& getInstance();
    // Clears the queue and the texts on screen and drops the singleton.
    static void dispose();

    QOR_TextTweenDelay() = default;
    QOR_TextTweenDelay(const QOR_TextTweenDelay&) = delete;
    QOR_TextTweenDelay& operator=(const QOR_TextTweenDelay&) = delete;

    void addTextTween(std::int64_t sid, std::int64_t aid, engine::Vector2 showPos,
                      engine::Vector2 attackPos, const std::string& wa, const std::string& wn);
    void addTextTween(std::int64_t sid, std::int64_t aid, engine::Vector2 showPos,
                      engine::Vector2 attackPos, int type, int num, int attSource);
    void delayTextTween();
    void addFightText(int type, int num, int attSource, engine::Vector2 attackPos,
                      engine::Vector2 showPos);
    void addSkillFlyTxt(const std::string& wa, const std::string& wn, engine::Vector2 attackPos,
                        engine::Vector2 showPos);

    std::deque<QOR_TextTweenData> delayList;
    bool isRunning = false;
    QOR_TextTweenEffect textEffect;

  private:
    QOR_FrameTimeItem::OnTick0 task();
    void start();
    void stop();
    static bool gone(std::int64_t roleId);
    // The fly distance offset along d, foreshortened for the tilted camera.
    static engine::Vector3 foreshortened(engine::Vector3 offset);
    float between(float low, float high);

    std::mt19937 random_{std::random_device{}()};
};
