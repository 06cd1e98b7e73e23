/*
 * Checks how an image type is read from a path's extension, and how a format code splits into
 * type, depth and slot and maps back to a file extension.
 */
#include "settings/format_code.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// What counts is the text after the last dot of the last path component, so "a.png.txt" is unknown
// although it contains a known extension.
TEST(ImageTypeFromPath, ByExtensionIgnoringCase) {
    struct Row { const char* path; int type; };
    const Row rows[] = {
        {"C:\\shots\\img0000.bmp", kImageTypeBmp},
        {"C:\\shots\\IMG0000.BMP", kImageTypeBmp},
        {"a.Dib", kImageTypeBmp},
        {"a.jpg", kImageTypeJpeg},
        {"a.JPEG", kImageTypeJpeg},
        {"a.jpe", kImageTypeJpeg},
        {"a.jFiF", kImageTypeJpeg},
        {"a.png", kImageTypePng},
        {"a.PnG", kImageTypePng},
        {".png", kImageTypePng},
        {"a.gif", kImageTypeUnknown},
        {"a.jpgx", kImageTypeUnknown},
        {"a.pn", kImageTypeUnknown},
        {"a.png.txt", kImageTypeUnknown},
        {"a.", kImageTypeUnknown},
        {"noextension", kImageTypeUnknown},
        {"", kImageTypeUnknown},
        // A dot in a folder name is no extension.
        {"C:\\a.png\\shot", kImageTypeUnknown},
        {"/tmp/a.png/shot", kImageTypeUnknown},
        {"C:\\a.b\\shot.jpg", kImageTypeJpeg},
        // Code page 932: the second byte of 表 is 0x5C, the byte of '\'.
        {"C:\\\x95\x5C\\\x89\xE6\x91\x9C.png", kImageTypePng},
        {"C:\\x\\shot.\x95\x5C", kImageTypeUnknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ImageTypeFromPath(row.path), row.type);
    }
    EXPECT_EQ(ImageTypeFromPath(nullptr), kImageTypeUnknown);
}

TEST(FormatCode, FieldsAndTheCodeChosenByFileName) {
    // 0x2C is type 0x20 plus depth 0x0C, 0x33 is type 0x30 plus slot 3, and 0x18 is type 0x10 plus
    // depth 0x08.
    EXPECT_EQ(FormatType(0x2C), kFormatPng);
    EXPECT_EQ(FormatDepth(0x2C), kDepth8Index);
    EXPECT_EQ(FormatType(0x33), kFormatJpeg);
    EXPECT_EQ(FormatSlot(0x33), 3);
    EXPECT_EQ(FormatDepth(0x18), kDepth16R5G5B5);

    EXPECT_EQ(FormatForImageType(kImageTypeBmp), FormatCode(0x10));
    EXPECT_EQ(FormatForImageType(kImageTypeJpeg), FormatCode(0x31));
    EXPECT_EQ(FormatForImageType(kImageTypePng), FormatCode(0x2C));
    // A number outside the three image types yields an empty optional rather than a default code.
    for (int other : {0, 4, -1, 99}) EXPECT_FALSE(FormatForImageType(other).has_value()) << other;

    struct Row { FormatCode code; const char* ext; };
    // The type bits alone decide: 0x10 and 0x1C share "bmp". The code 0x00, which has no type,
    // also gives "bmp".
    const Row rows[] = {{0x00, "bmp"}, {0x10, "bmp"}, {0x1C, "bmp"}, {0x20, "png"}, {0x2C, "png"}, {0x31, "jpg"}};
    for (const Row& row : rows) EXPECT_STREQ(FormatExtension(row.code), row.ext) << int(row.code);
}

}  // namespace
}  // namespace zel
