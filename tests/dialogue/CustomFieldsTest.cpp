#include "platform/dialogue/database/DialogueTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::CustomField;
using plat::CustomFields;
using plat::FindField;

std::vector<CustomField> Read(const CustomFields& fields) {
    return {fields.begin(), fields.end()};
}

// The fields keep their order, their texts (empty ones and bytes past ASCII too) and their
// duplicate titles through copies and moves; each list owns its texts.
TEST(CustomFields, KeepsItsFieldsInOrderThroughCopiesAndMoves) {
    const std::vector<std::vector<CustomField>> cases = {
        {},
        {{"FetchDepth", "3"}},
        {{"Pictures", "[a.png,b.png]"}, {"Display", ""}, {"", "untitled"}},
        {{"Pictures", "a.png"}, {"Pictures", "b.png"}, {"EncodeFlag", "眼睛"}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.size());
        CustomFields fields;
        {
            // Texts that die before the list is read: it must hold its own copies.
            for (const CustomField& f : expected) {
                std::string title(f.title), value(f.value);
                fields.push_back({title, value});
            }
        }
        EXPECT_EQ(Read(fields), expected);
        EXPECT_EQ(fields.size(), expected.size());
        EXPECT_EQ(fields.empty(), expected.empty());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(fields[i], expected[i]);

        CustomFields copy = fields;
        copy.push_back({"Extra", "1"});
        EXPECT_EQ(Read(fields), expected) << "a copy has its own fields";
        EXPECT_FALSE(copy == fields);

        CustomFields assigned{{"Old", "x"}};
        assigned = fields;
        EXPECT_TRUE(assigned == fields);

        CustomFields moved = std::move(assigned);
        EXPECT_EQ(Read(moved), expected);
        EXPECT_TRUE(assigned.empty()); // NOLINT: a moved-from list is empty
        assigned.push_back({"New", "y"});
        EXPECT_EQ(Read(assigned), (std::vector<CustomField>{{"New", "y"}}));
    }
}

TEST(CustomFields, FindFieldGivesTheFirstWithTheTitle) {
    const CustomFields fields{{"Pictures", "a.png"}, {"Display", ""}, {"Pictures", "b.png"}};
    EXPECT_EQ(FindField(fields, "Pictures"), "a.png");
    EXPECT_EQ(FindField(fields, "Display"), "") << "an empty text is there";
    EXPECT_EQ(FindField(fields, "Pic"), std::nullopt) << "titles match whole";
    EXPECT_EQ(FindField(fields, "display"), std::nullopt);
    EXPECT_EQ(FindField(CustomFields{}, "Pictures"), std::nullopt);
}

} // namespace
