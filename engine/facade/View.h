#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/facade/Notification.h"

namespace engine {

using NotificationObserver = Delegate<void(const Notification&)>;

// Observers of notification names, told in the order they were added.
class View {
  public:
    // An observer already listening to the name is not added twice.
    void addObserver(std::string name, NotificationObserver observer);
    void removeObserver(std::string_view name, const NotificationObserver& observer);
    void notifyObservers(const Notification& notification) const;

  private:
    std::map<std::string, std::vector<NotificationObserver>, std::less<>> observers_;
};

}  // namespace engine
