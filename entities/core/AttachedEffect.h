#pragma once

// An effect that an entity carries and takes down with it.
class AttachedEffect {
  public:
    virtual ~AttachedEffect() = default;
    // Gives the effect's instance back; the entity forgets it afterwards.
    virtual void disposeObject() = 0;
};
