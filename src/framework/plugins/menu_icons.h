#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "framework/rgba_image.h"

namespace ostrel::framework {

// The small pixbufs menus show for images: one per image however many items show it, so that
// neither the pixels nor the scaling are repeated for each item or each build of a menu. An
// image's pixbuf goes once the image's last holder let it go.
class MenuIcons {
  public:
    MenuIcons() = default;
    MenuIcons(const MenuIcons&) = delete;
    MenuIcons& operator=(const MenuIcons&) = delete;
    ~MenuIcons();

    // The pixbuf shown for `image` (a well-formed one), a new reference.
    GdkPixbuf* pixbuf(const std::shared_ptr<const RgbaImage>& image);
    // How many pixbufs are held now.
    std::size_t held() const { return held_.size(); }

  private:
    struct Held {
        std::weak_ptr<const RgbaImage> image;
        GdkPixbuf* pixbuf;
    };
    void drop_unheld();

    std::map<const RgbaImage*, Held> held_;
};

// The process's menu icons (main thread).
MenuIcons& menu_icons();

}  // namespace ostrel::framework
