#pragma once

#include "entities/hero/QOR_ArriveActionVo.h"

// Walks on to a point with next as the walk's action; the automatic walk goes on.
class QOR_MoveArriveAction : public QOR_ArriveActionVo {
  public:
    QOR_MoveArriveAction(float x, float y, ArriveAction nextAction);

    void exce(RolePlayer& actor) override;
    void exce(ClientPlayer& actor) override;

    float posX = 0;
    float posY = 0;
};
