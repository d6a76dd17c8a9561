// Layouts of the host's records, as far as the plugin reads or writes them.
// The host fixes every offset; the gaps are host bytes that the plugin never
// touches. This is the only file that knows a byte offset of a host record.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the host is a 32-bit process");

struct Image {
    uint8_t hostBytes0[4];
    uint8_t* pixels;              // 0x004  width x height palette indices, row after row
    uint8_t palette[1024];        // 0x008  256 entries of 4 bytes
    uint8_t hostBytes1[512];
    int32_t width;                // 0x608
    int32_t height;               // 0x60C
    uint8_t maskFlag;             // 0x610
};

struct Picture {
    uint8_t hostBytes0[4];
    int32_t number;               // 0x004
    uint8_t hostBytes1[4];
    Image* image;                 // 0x00C
    Image* secondaryImage;        // 0x010
    uint8_t hostBytes2[20];
    double currentX;              // 0x028
    double currentY;              // 0x030
    uint8_t hostBytes3[8];
    double currentMagnification;  // 0x040
    double currentTransparency[2];// 0x048
    uint8_t maskFlag;             // 0x058
    uint8_t hostBytes4[7];
    double currentColor[4];       // 0x060
    uint8_t hostBytes5[8];
    double currentEffectStrength; // 0x088
    double targetX;               // 0x090
    double targetY;               // 0x098
    int32_t targetMagnification;  // 0x0A0
    int32_t targetTransparency[2];// 0x0A4
    int32_t targetColor[4];       // 0x0AC
    int32_t targetEffectStrength; // 0x0BC
    uint8_t hostBytes6[8];
    double rotationAngle;         // 0x0C8  256 units to a full turn
};

// Found through the host's fixed words and handed to findPicture; never looked into.
struct PictureManager;

// Opaque class reference that constructImage takes.
struct ImageClass;

struct StateStore {
    uint8_t hostBytes0[28];
    int32_t switchCount;          // 0x01C
    uint8_t* switches;            // 0x020  switch n is element n - 1
    int32_t variableCount;        // 0x024
    int32_t* variables;           // 0x028  variable n is element n - 1
};

struct CommentParameter {
    double number;                // 0x000
    uint8_t hostBytes0[208];
};

struct ParsedComment {
    char name[216];               // 0x000  NUL-terminated command name
    CommentParameter parameters[5]; // 0x0D8  216 bytes apart; no command reads past 4
};

struct ScriptLine {
    uint8_t hostBytes0[4];
    int32_t code;                 // 0x004
    uint8_t hostBytes1[8];
    int32_t parameterCount;       // 0x010
    int32_t* parameters;          // 0x014
};

static_assert(offsetof(Image, pixels) == 0x004, "Image.pixels");
static_assert(offsetof(Image, palette) == 0x008, "Image.palette");
static_assert(sizeof(Image::palette) == 1024, "Image.palette size");
static_assert(offsetof(Image, width) == 0x608, "Image.width");
static_assert(offsetof(Image, height) == 0x60C, "Image.height");
static_assert(offsetof(Image, maskFlag) == 0x610, "Image.maskFlag");

static_assert(offsetof(Picture, number) == 0x004, "Picture.number");
static_assert(offsetof(Picture, image) == 0x00C, "Picture.image");
static_assert(offsetof(Picture, secondaryImage) == 0x010, "Picture.secondaryImage");
static_assert(offsetof(Picture, currentX) == 0x028, "Picture.currentX");
static_assert(offsetof(Picture, currentY) == 0x030, "Picture.currentY");
static_assert(offsetof(Picture, currentMagnification) == 0x040, "Picture.currentMagnification");
static_assert(offsetof(Picture, currentTransparency) == 0x048, "Picture.currentTransparency");
static_assert(offsetof(Picture, maskFlag) == 0x058, "Picture.maskFlag");
static_assert(offsetof(Picture, currentColor) == 0x060, "Picture.currentColor");
static_assert(offsetof(Picture, currentEffectStrength) == 0x088, "Picture.currentEffectStrength");
static_assert(offsetof(Picture, targetX) == 0x090, "Picture.targetX");
static_assert(offsetof(Picture, targetY) == 0x098, "Picture.targetY");
static_assert(offsetof(Picture, targetMagnification) == 0x0A0, "Picture.targetMagnification");
static_assert(offsetof(Picture, targetTransparency) == 0x0A4, "Picture.targetTransparency");
static_assert(offsetof(Picture, targetColor) == 0x0AC, "Picture.targetColor");
static_assert(offsetof(Picture, targetEffectStrength) == 0x0BC, "Picture.targetEffectStrength");
static_assert(offsetof(Picture, rotationAngle) == 0x0C8, "Picture.rotationAngle");

static_assert(offsetof(StateStore, switchCount) == 0x01C, "StateStore.switchCount");
static_assert(offsetof(StateStore, switches) == 0x020, "StateStore.switches");
static_assert(offsetof(StateStore, variableCount) == 0x024, "StateStore.variableCount");
static_assert(offsetof(StateStore, variables) == 0x028, "StateStore.variables");

static_assert(offsetof(ParsedComment, name) == 0x000, "ParsedComment.name");
static_assert(offsetof(ParsedComment, parameters) == 0x0D8, "ParsedComment parameter 0");
static_assert(sizeof(CommentParameter) == 0x0D8, "CommentParameter stride");
static_assert(offsetof(CommentParameter, number) == 0x000, "CommentParameter.number");

static_assert(offsetof(ScriptLine, code) == 0x004, "ScriptLine.code");
static_assert(offsetof(ScriptLine, parameterCount) == 0x010, "ScriptLine.parameterCount");
static_assert(offsetof(ScriptLine, parameters) == 0x014, "ScriptLine.parameters");
