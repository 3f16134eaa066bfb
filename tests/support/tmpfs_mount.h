#pragma once

#include <filesystem>
#include <string>

namespace ostrel::testing {

// A tmpfs of `size` (as mount takes it: "4m") mounted at `point`, made if missing, for as long
// as the object lives; unmounted when it goes. Mounting needs root (CI runs as root): where it
// is not allowed, mounted() is false and nothing was changed.
class TmpfsMount {
  public:
    TmpfsMount(std::filesystem::path point, const std::string& size);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::filesystem::path point_;
    bool mounted_ = false;
};

// Unmounts `point`, lazily when it is busy.
void unmount(const std::filesystem::path& point);

}  // namespace ostrel::testing
