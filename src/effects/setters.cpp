/*
 * Each setter hands a lambda to setOnPicture, which finds the picture by parameter 0, lets the
 * lambda fill fields from the later parameters, and refreshes the picture once afterwards. Without
 * a picture, neither step runs.
 */
#include "common/hostObjects.h"
#include "common/parameters.h"
#include "effects/effectCommands.h"
#include "host/hostRoutines.h"

namespace {

// Looks the picture up, stores, then has the host take the new values once.
template <typename Store>
void setOnPicture(const ParsedComment* comment, Store store) {
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture == nullptr) return;
    store(*picture);
    refreshPicture(picture);
}

}  // namespace

int32_t rotationUnitsFromDegrees(double degrees) {
    // Multiply before dividing, truncate before wrapping: -1 degree is 0, not 255.
    const int32_t units = toInt32(256.0 * degrees / 360.0);
    // Masking the unsigned value wraps negatives upward: -90 degrees gives -64, stored as 192,
    // while 360 gives 256, stored as 0.
    return static_cast<int32_t>(static_cast<uint32_t>(units) & 0xFFu);
}

void setColor(const ParsedComment* comment) {
    setOnPicture(comment, [comment](Picture& picture) {
        // Parameter 0 is the picture number, so color element k comes from parameter k + 1.
        for (int k = 0; k < 4; ++k) picture.targetColor[k] = integerParameter(comment, k + 1);
    });
}

void setPosition(const ParsedComment* comment) {
    setOnPicture(comment, [comment](Picture& picture) {
        picture.targetX = parameterNumber(comment, 1);
        picture.targetY = parameterNumber(comment, 2);
    });
}

void setTransparency(const ParsedComment* comment) {
    setOnPicture(comment, [comment](Picture& picture) {
        const int32_t transparency = integerParameter(comment, 1);
        // Both elements get the same value; getTransparency reads only element 1 of the current
        // pair.
        picture.targetTransparency[0] = transparency;
        picture.targetTransparency[1] = transparency;
    });
}

void setMagnification(const ParsedComment* comment) {
    setOnPicture(comment, [comment](Picture& picture) {
        picture.targetMagnification = integerParameter(comment, 1);
    });
}

void setRotationAngle(const ParsedComment* comment) {
    setOnPicture(comment, [comment](Picture& picture) {
        // Rotation has no separate target field: this overwrites the one getRotationAngle reads.
        picture.rotationAngle = rotationUnitsFromDegrees(parameterNumber(comment, 1));
    });
}

void setEffectStrength(const ParsedComment* comment) {
    setOnPicture(comment, [comment](Picture& picture) {
        picture.targetEffectStrength = integerParameter(comment, 1);
    });
}
