#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/facade/Controller.h"
#include "engine/facade/Model.h"
#include "engine/facade/View.h"

namespace engine {

// The one facade of the process: builds its model, controller and view in that order (each
// through a hook that a derived facade extends), and sends notifications to the command mapped
// to their name and to the view's observers.
class Facade {
  public:
    virtual ~Facade() = default;

    // The facade of type T, built on first use. Asking for another type while one exists is a
    // programming fault: std::logic_error, and the existing facade stays.
    template <typename T>
    static T& instance() {
        if (!current_) install(std::make_unique<T>());
        if (auto* typed = dynamic_cast<T*>(current_.get())) return *typed;
        throwWrongType();
    }
    // The facade in use; a plain facade is built when there is none.
    static Facade& current();
    // Forgets the facade; the next instance() builds a new one.
    static void reset();

    void sendNotification(std::string name, std::any body = {}, std::string type = {});
    void registerCommand(std::string name, CommandFactory factory);
    template <typename T>
    void registerCommand(std::string name) {
        registerCommand(std::move(name), commandFactory<T>());
    }
    void removeCommand(std::string_view name) { controller_->removeCommand(name); }
    bool hasCommand(std::string_view name) const { return controller_->hasCommand(name); }

    Model& model() { return *model_; }
    Controller& controller() { return *controller_; }
    View& view() { return *view_; }

  protected:
    Facade() = default;
    virtual void initializeModel() { model_ = std::make_unique<Model>(); }
    virtual void initializeController() { controller_ = std::make_unique<Controller>(); }
    virtual void initializeView() { view_ = std::make_unique<View>(); }

  private:
    static void install(std::unique_ptr<Facade> facade);
    [[noreturn]] static void throwWrongType();

    static std::unique_ptr<Facade> current_;
    std::unique_ptr<Model> model_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<View> view_;
};

}  // namespace engine
