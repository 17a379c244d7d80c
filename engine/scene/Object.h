#pragma once

#include <memory>

namespace engine {

// Base of everything that lives in the scene: game objects and their components. Owned through
// std::shared_ptr by the scene or the parent; others hold engine::Ref.
class Object : public std::enable_shared_from_this<Object> {
  public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Takes effect at the end of the frame; an object takes its children and components with it.
    static void destroy(Object* object);
    // Takes effect now; never call it on an object whose callback is running.
    static void destroyImmediate(Object* object);

    // destroy was called and the end of the frame has not come yet.
    bool isDestroying() const { return destroying_; }
    // Gone: every engine::Ref to it reads as null.
    bool isDestroyed() const { return destroyed_; }

  protected:
    Object() = default;

    // Runs OnDisable/OnDestroy and lets go of the object (called once, at the end of the frame
    // or at once for destroyImmediate).
    virtual void teardown() = 0;
    // Marks the object (and what goes with it) as going away.
    virtual void markDestroying() { destroying_ = true; }
    // A part that only goes with its object (a transform) refuses to be destroyed on its own.
    virtual bool goesWithItsObject() const { return false; }
    void markDestroyed() { destroyed_ = true; }

  private:
    // True, with an error line, for a part that goes only with its object.
    static bool refusedAlone(const Object* object);

    friend class MainLoop;
    friend class GameObject;
    friend class Component;
    bool destroying_ = false;
    bool destroyed_ = false;
};

}  // namespace engine
