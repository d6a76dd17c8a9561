// Sprite sheets: a picture's artwork cut into a grid of equal cells, of which
// the picture shows one at a time. The sheets feature owns sheetTable; its
// commands are declared in sheetCommands.h.
#pragma once

#include <cstdint>
#include <map>

#include "common/pictureEvidence.h"
#include "host/hostRecords.h"

struct SpriteSheet {
    int32_t cellX;        // left edge of the cell shown, in the sheet image
    int32_t cellY;        // top edge of the cell shown
    int32_t frameWidth;   // at least 1, as is frameHeight: creation refuses any other
    int32_t frameHeight;
    Image* sheetImage;    // owned: every cell, made by the plugin
    // The taller of the picture's two images when the sheet was made (a
    // missing one counts 0): both are drawn at the sheet's top, so rows below
    // this hold no artwork.
    int32_t artworkHeight;
    bool mirrored;        // every redraw shows the cell mirrored
    // The evidence of what the sheet's commands left in the picture's slots:
    // the sheet is current while the picture still holds exactly that.
    EvidenceStamp stamp;
};

using SheetTable = std::map<int32_t, SpriteSheet>;

// Keyed by Picture.number (destroy and erase use the number they are given).
extern SheetTable sheetTable;

// At load and unload: forgets every entry without freeing an image (at unload
// the host's images are the host's).
void resetSheetTable();

// Frees the picture's sheet image and forgets the sheet; the picture keeps the
// images it has.
void dropSpriteSheet(int32_t pictureNumber);
// Drops every sheet, in ascending picture number.
void clearSpriteSheets();

// The picture's sheet while it is current, else null; a stale one is
// dropped: what every command that works on a sheet starts from. judged is
// what judgePicture says of the picture now; the form without it judges.
SpriteSheet* currentSheet(Picture* picture, EvidenceStamp judged);
SpriteSheet* currentSheet(Picture* picture);
// Redraws the picture's image from its sheet: the cell shown, mirrored when
// the sheet plays mirrored. Every step ends with it.
void showCell(Picture* picture, const SpriteSheet& sheet);

// What "hvx_set_sprite_sheet_flipped" does to a current sheet: mirrored or
// not, redrawn only when that changes.
void setSheetMirrored(Picture* picture, SpriteSheet& sheet, bool mirrored);
// What "hvx_jump_to_frame" does to a current sheet: the cell at that column
// and row, redrawn.
void jumpToCell(Picture* picture, SpriteSheet& sheet, double column, double row);

// What "hvx_create_sprite_sheet" does with a frame size: the picture's images
// made into a new sheet, or the box when the size cannot cut them. Drops the
// picture's old sheet, under pictureNumber and under Picture.number, first.
void makeSpriteSheet(Picture* picture, int32_t pictureNumber, int32_t frameWidth, int32_t frameHeight);
