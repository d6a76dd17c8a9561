// A table entry that cannot be allocated: the export contains the failure,
// answers as it would, and leaves everything as it was. The program's
// allocation functions fail only the one allocation a test arms them for.
#include <string>
#include <vector>

#include "pluginFixture.h"
#include "replacedAllocation.h"

namespace {

using standIn::Routine;

class FailingAllocationTest : public PluginTest {
protected:
    // The stand-in logs every routine call; a log with room to spare keeps
    // its own allocations out of the armed call, so that the one allocation
    // that fails is the plugin's table entry.
    static bool commentWithFailingEntry(const std::string& name, const std::vector<double>& numbers) {
        ParsedComment* record = standIn::makeComment(name, numbers);
        for (int i = 0; i < 64; ++i) lookUpPicture(1);
        standIn::clearCalls();
        failNextAllocation = true;
        const bool answer = onComment(nullptr, record);
        const bool allocationWasTried = !failNextAllocation;
        failNextAllocation = false;
        EXPECT_TRUE(allocationWasTried) << name << ": the command allocated its entry";
        return answer;
    }
};

TEST_F(FailingAllocationTest, aFlipWhoseEntryCannotBeStoredChangesNothing) {
    for (const char* command : {"hvx_flip_picture", "hvx_flip_picture_vertically"}) {
        SCOPED_TRACE(command);
        Picture* picture = standIn::addPicture(1, 3, 2, 3, 2);
        Image* own = picture->image;
        Image* ownSecondary = picture->secondaryImage;
        EXPECT_FALSE(commentWithFailingEntry(command, {1})) << "still the plugin's command";
        EXPECT_EQ(flipTable.count(1), 0u) << "no entry";
        EXPECT_TRUE(picture->image == own && picture->secondaryImage == ownSecondary)
            << "the picture keeps its images";
        EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no copy is made";

        EXPECT_FALSE(comment(command, {1})) << "answer";
        EXPECT_EQ(flipTable.count(1), 1u) << "with memory the same flip works";
        eraseLine({1});
    }
}

TEST_F(FailingAllocationTest, aSheetWhoseEntryCannotBeStoredChangesNothing) {
    Picture* picture = standIn::addPicture(1, 8, 4, 8, 4);
    EXPECT_FALSE(commentWithFailingEntry("hvx_create_sprite_sheet", {1, 4, 4})) << "still the plugin's command";
    EXPECT_EQ(sheetTable.count(1), 0u) << "no entry";
    EXPECT_TRUE(picture->image->width == 8 && picture->secondaryImage->height == 4) << "no image is resized";
    EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no sheet image is made";
    EXPECT_EQ(standIn::pluginImageCount(), 0u) << "nothing is left behind";
}

}  // namespace
