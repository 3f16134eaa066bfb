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

// The resources the page holds; main thread only. They belong to the page that made them
// and go with it: the application has one page, and what it made is of no use to the next.
class ResourceTable {
  public:
    // Which page is shown: it changes each time a page gives way to the next.
    using Page = std::uint64_t;
    Page page() const { return page_; }

    ResourceId add(std::shared_ptr<Resource> resource);
    // For an answer that comes after its call: 0, and nothing kept, when the page that asked
    // is gone.
    ResourceId add_for(Page asked_by, std::shared_ptr<Resource> resource);
    // Null when there is no resource of that id and type.
    template <class T>
    std::shared_ptr<T> get(ResourceId rid) const {
        const auto it = resources_.find(rid);
        return it == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
    // False when there was none of that id.
    bool close(ResourceId rid);
    // The page has gone: every resource it held is released.
    void page_gone();

  private:
    std::map<ResourceId, std::shared_ptr<Resource>> resources_;
    ResourceId next_ = 1;
    Page page_ = 0;
};

}  // namespace ostrel::framework
