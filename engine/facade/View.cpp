/*
 * Keeps a list of observers per notification name and calls them with matching notifications.
 */
#include "engine/facade/View.h"

#include <algorithm>

namespace engine {

void View::addObserver(std::string name, NotificationObserver observer) {
    auto& list = observers_[std::move(name)];
    if (std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

void View::removeObserver(std::string_view name, const NotificationObserver& observer) {
    auto found = observers_.find(name);
    if (found == observers_.end()) return;
    std::erase(found->second, observer);
    // Names without observers leave the map, so it does not grow with names once used.
    if (found->second.empty()) observers_.erase(found);
}

void View::notifyObservers(const Notification& notification) const {
    auto found = observers_.find(notification.name());
    if (found == observers_.end()) return;
    // A copy: observers may add or remove observers.
    auto list = found->second;
    // An observer removed during this round is still called from the copy, and one added waits for
    // the next notification.
    for (const auto& observer : list) observer(notification);
}

}  // namespace engine
