#include "framework/plugins/menu_icons.h"

namespace ostrel::framework {

namespace {

constexpr int kMenuIconSide = 16;

GdkPixbuf* scaled_icon(const RgbaImage& image) {
    // The pixels are read in place: the scaled copy is all that is kept.
    GdkPixbuf* whole =
        gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                 image.height, image.width * 4, nullptr, nullptr);
    GdkPixbuf* scaled =
        gdk_pixbuf_scale_simple(whole, kMenuIconSide, kMenuIconSide, GDK_INTERP_BILINEAR);
    g_object_unref(whole);
    return scaled;
}

}  // namespace

MenuIcons::~MenuIcons() {
    for (auto& [image, held] : held_)
        g_object_unref(held.pixbuf);
}

void MenuIcons::drop_unheld() {
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->second.image.expired()) {
            g_object_unref(it->second.pixbuf);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

GdkPixbuf* MenuIcons::pixbuf(const std::shared_ptr<const RgbaImage>& image) {
    auto found = held_.find(image.get());
    // An expired entry may be a gone image whose address a new one took.
    if (found == held_.end() || found->second.image.expired()) {
        drop_unheld();
        found = held_.emplace(image.get(), Held{image, scaled_icon(*image)}).first;
    }
    return GDK_PIXBUF(g_object_ref(found->second.pixbuf));
}

MenuIcons& menu_icons() {
    static MenuIcons icons;
    return icons;
}

}  // namespace ostrel::framework
