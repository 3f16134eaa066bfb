#include "framework/resources/resource_table.h"

namespace ostrel::framework {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
    while (resources_.contains(next_) || next_ == 0)
        ++next_;
    resources_[next_] = std::move(resource);
    return next_++;
}

bool ResourceTable::close(ResourceId rid) {
    return resources_.erase(rid) > 0;
}

}  // namespace ostrel::framework
