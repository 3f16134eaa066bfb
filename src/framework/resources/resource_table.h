#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace ostrel::framework {

// Something native that the page holds by a number (its rid) until it closes it.
class Resource {
  public:
    virtual ~Resource() = default;
};

using ResourceId = std::uint32_t;

// The resources the page holds; main thread only.
class ResourceTable {
  public:
    ResourceId add(std::shared_ptr<Resource> resource);
    // Null when there is no resource of that id and type.
    template <class T>
    std::shared_ptr<T> get(ResourceId rid) const {
        const auto it = resources_.find(rid);
        return it == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
    // False when there was none of that id.
    bool close(ResourceId rid);

  private:
    std::map<ResourceId, std::shared_ptr<Resource>> resources_;
    ResourceId next_ = 1;
};

}  // namespace ostrel::framework
