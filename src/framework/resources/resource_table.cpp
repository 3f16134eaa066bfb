#include "framework/resources/resource_table.h"

namespace ostrel::framework {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
    while (resources_.contains(next_) || next_ == 0)
        ++next_;
    resources_[next_] = std::move(resource);
    return next_++;
}

ResourceId ResourceTable::add_for(Page asked_by, std::shared_ptr<Resource> resource) {
    return asked_by == page_ ? add(std::move(resource)) : 0;
}

bool ResourceTable::close(ResourceId rid) {
    return resources_.erase(rid) > 0;
}

void ResourceTable::page_gone() {
    ++page_;
    // Released outside the table: a resource's destructor may look at the table.
    const auto released = std::move(resources_);
    resources_.clear();
}

}  // namespace ostrel::framework
