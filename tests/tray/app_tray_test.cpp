/*
 * Checks the tray menu's two entries and their order. Verifies that the embedded icon is a 44×44,
 * 8-bit RGBA PNG that decodes. Also checks that tray_image returns the given fallback for
 * undecodable bytes, or nothing when there is no fallback.
 */
#include "tray/app_tray.h"

#include <gtest/gtest.h>

namespace ostrel::tray {
namespace {

using framework::RgbaImage;

TEST(AppTrayTest, MenuHasOpenAboveQuit) {
    const auto items = tray_menu_items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "show");
    EXPECT_EQ(items[0].text, "Open Ostrel");
    EXPECT_EQ(items[1].id, "quit");
    EXPECT_EQ(items[1].text, "Quit Ostrel");
}

TEST(AppTrayTest, EmbeddedImageIsA44By44RgbaPng) {
    const std::string_view png = tray_icon_png();
    // 33 bytes is the signature plus the whole IHDR chunk: 8 + 4 length + 4 type + 13 data + 4
    // CRC. Bit depth is then at offset 24, colour type at 25 and interlace at 28.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: colour type 6 (truecolour with alpha), 8 bits, not interlaced.
    EXPECT_EQ(static_cast<int>(png[24]), 8);
    EXPECT_EQ(static_cast<int>(png[25]), 6);
    EXPECT_EQ(static_cast<int>(png[28]), 0);
    const auto image = tray_image(png, std::nullopt);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 44);
    EXPECT_EQ(image->height, 44);
    EXPECT_TRUE(image->well_formed());
    // Transparent corner, opaque middle.
    EXPECT_EQ(image->rgba[3], 0);
    // Alpha of pixel (22, 22): row 22 times 44 columns plus 22 is 990, times 4 bytes per pixel is
    // 3960, plus 3 for alpha is 3963.
    EXPECT_EQ(image->rgba[(22 * 44 + 22) * 4 + 3], 255);
}

TEST(AppTrayTest, UndecodableImageFallsBackToTheDefaultWindowIcon) {
    const RgbaImage fallback{1, 1, {1, 2, 3, 4}};
    // 60 bytes keeps a valid signature and IHDR, so this case requires rejecting a stream that
    // breaks off after a well-formed header.
    const std::string truncated(tray_icon_png().substr(0, 60));
    for (std::string_view broken :
         {std::string_view("not a png"), std::string_view(truncated), std::string_view()}) {
        const auto image = tray_image(broken, fallback);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->rgba, fallback.rgba);
        EXPECT_FALSE(tray_image(broken, std::nullopt).has_value());
    }
}

}  // namespace
}  // namespace ostrel::tray
