// The effects feature's comment commands: setting and reading a picture's
// display values, and mirroring a picture. The dispatcher's table names each
// of them; flipTable.h holds the flip entries they keep.
#pragma once

#include <cstdint>

#include "host/hostRecords.h"

// Setters: write the picture's target fields, then ask the host to take them.
void setColor(const ParsedComment* comment);
void setPosition(const ParsedComment* comment);
void setTransparency(const ParsedComment* comment);
void setMagnification(const ParsedComment* comment);
void setRotationAngle(const ParsedComment* comment);
void setEffectStrength(const ParsedComment* comment);

// Readers: copy the picture's current values into host variables.
void getColor(const ParsedComment* comment);
void getPosition(const ParsedComment* comment);
void getTransparency(const ParsedComment* comment);
void getMagnification(const ParsedComment* comment);
void getRotationAngle(const ParsedComment* comment);
void getEffectStrength(const ParsedComment* comment);
// Write whether a picture is mirrored, or turned upside down, into a
// host switch.
void reportFlipped(const ParsedComment* comment);
void reportFlippedVertically(const ParsedComment* comment);

// Mirror a picture, or turn it upside down, or undo that.
void flipPicture(const ParsedComment* comment);
void flipPictureVertically(const ParsedComment* comment);
// The same set to a value: flipped that way when parameter 1 is not 0.
void setFlipped(const ParsedComment* comment);
void setFlippedVertically(const ParsedComment* comment);

// What the rotation commands convert: degrees to the host's 256ths of a turn,
// wrapped to 0..255, and back.
int32_t rotationUnitsFromDegrees(double degrees);
int32_t degreesFromRotationUnits(double units);
