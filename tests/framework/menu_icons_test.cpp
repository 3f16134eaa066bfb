// Menu icons: an image that many items show is held and scaled once, and its pixbuf goes
// with the image.
#include "framework/plugins/menu_icons.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel::framework {
namespace {

std::shared_ptr<const RgbaImage> square(int side, std::uint8_t red) {
    RgbaImage image{side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4, 0xff)};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        image.rgba[i] = red;
    return std::make_shared<const RgbaImage>(std::move(image));
}

TEST(MenuIconsTest, OneImageShownByManyItemsIsOnePixbufThatGoesWithTheImage) {
    MenuIcons icons;
    auto shared = square(512, 0x10);
    std::vector<GdkPixbuf*> shown;
    for (int item = 0; item < 499; ++item)
        shown.push_back(icons.pixbuf(shared));
    EXPECT_EQ(icons.held(), 1u);
    for (GdkPixbuf* pixbuf : shown) {
        EXPECT_EQ(pixbuf, shown[0]);
        g_object_unref(pixbuf);
    }
    EXPECT_EQ(gdk_pixbuf_get_width(shown[0]), 16);
    EXPECT_EQ(gdk_pixbuf_get_pixels(shown[0])[0], 0x10);  // the image's own pixels

    // A second image has a pixbuf of its own; one let go by every holder takes its pixbuf
    // with it once another is shown.
    auto other = square(32, 0x20);
    GdkPixbuf* second = icons.pixbuf(other);
    EXPECT_EQ(icons.held(), 2u);
    g_object_unref(second);
    shared.reset();
    auto third = square(8, 0x30);
    g_object_unref(icons.pixbuf(third));
    EXPECT_EQ(icons.held(), 2u);
}

}  // namespace
}  // namespace ostrel::framework
