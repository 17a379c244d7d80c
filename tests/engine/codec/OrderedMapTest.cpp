/*
 * Runs the same edits and reads on `engine::Json` and on the library's ordered tree and compares
 * the results as text. The templates take the tree type as a parameter, so both sides run
 * identical code and return named steps. Those steps are then compared in pairs, which means that
 * the expected values come from the reference and are not written out here.
 */
#include "engine/codec/OrderedMap.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/codec/JsonReader.h"

namespace {

// Trees read and edited as `engine::Json` must come out as they did when objects were a plain
// list searched from the front: the library's own order-keeping tree is the reference.
using Reference = nlohmann::ordered_json;
using Steps = std::vector<std::pair<std::string, std::string>>;

// Every key of every object looked up again (through the index once it is in use).
template <typename J>
void lookUpKeys(const J& tree, std::string& out) {
    if (tree.is_array()) {
        for (const J& item : tree) lookUpKeys(item, out);
        return;
    }
    if (!tree.is_object()) return;
    for (const auto& item : tree.items()) {
        const auto found = tree.find(item.key());
        // Findings go into the text instead of failing on the spot, so that the two trees can be
        // compared afterwards, including any key that is not found.
        out += " " + item.key() + "=" + (found == tree.end() ? "not found" : found->dump());
        if (tree.count(item.key()) != 1)
            out += " counted " + std::to_string(tree.count(item.key()));
        lookUpKeys(item.value(), out);
    }
}

// The text of the tree, its keys looked up, and keys that must not be found.
template <typename J>
std::string snapshot(const J& tree) {
    std::string out = tree.dump();
    lookUpKeys(tree, out);
    // A name is written only if the tree has it. The forty-key tree holds the first three, so its
    // text ends in " has k10 has k20 has k31" on both sides.
    for (const char* absent : {"k10", "k20", "k31", "nope"}) {
        if (tree.is_object() && tree.contains(absent)) out += std::string(" has ") + absent;
    }
    return out;
}

void expectSameSteps(const Steps& actual, const Steps& expected) {
    // Stops before the loop, which indexes both lists by the expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].second, expected[i].second) << expected[i].first;
    }
}

// The upper bound is left out: numbered(6, 12) holds k6 to k11, added in that order.
template <typename J>
J numbered(int from, int to) {
    J tree = J::object();
    for (int i = from; i < to; ++i) tree["k" + std::to_string(i)] = i;
    return tree;
}

// The steps build on one another, so moving one changes the snapshots after it. The tree goes from
// forty keys down to three, up to 23, to none and up to twelve, which takes lookups through both
// small and large objects.
template <typename J>
Steps edits() {
    Steps steps;
    J tree = numbered<J>(0, 40);
    // Holds the tree by reference, so each call records its state at that moment.
    auto step = [&](const char* name) { steps.emplace_back(name, snapshot(tree)); };
    step("forty keys");
    tree["k5"] = "five";
    step("set again keeps the place");
    tree.erase("k10");
    // Erasing a key that is not there must change nothing.
    tree.erase("nope");
    step("erase by key");
    tree["k10"] = 10;
    step("erased key added again goes last");
    tree.erase(tree.find("k20"));
    step("erase at an iterator");
    // The end of the range stays: k30 to k34 go, k35 is kept.
    tree.erase(tree.find("k30"), tree.find("k35"));
    step("erase a range");
    // k1 exists already, so emplace leaves its value at 1; only "new" is added.
    tree.emplace("k1", 100);
    tree.emplace("new", 1);
    step("emplace");
    // Unlike emplace, update overwrites: k2 becomes "two" in its old place, and z goes last.
    tree.update(J{{"k2", "two"}, {"z", 26}});
    step("update");
    J other = {{"k3", "kept"}, {"y", 25}};
    // Inserting a range keeps values already present, so k3 stays 3 and only y is added.
    tree.insert(other.begin(), other.end());
    // A two-element list that starts with a string is added to an object as a key and its value.
    tree.push_back({"pushed", true});
    step("insert and push_back");
    // In a merge patch null removes the key, so k4 goes, while the number at k6 gives way to an
    // object.
    tree.merge_patch(J::parse(R"({"k4": null, "k6": {"deep": 1}})"));
    step("merge patch");
    J copy = tree;
    // Both sides are edited after the copy, so a shared list or index would show in one of the two
    // snapshots.
    copy["only in copy"] = 1;
    tree.erase("k7");
    step("copy is apart: original");
    steps.emplace_back("copy is apart: copy", snapshot(copy));
    J moved = std::move(copy);
    moved.erase("k8");
    steps.emplace_back("moved", snapshot(moved));
    while (tree.size() > 3) tree.erase(tree.begin());
    // Erasing from the front leaves the keys added last: z, y and pushed.
    step("erased down to three");
    for (int i = 0; i < 20; ++i) tree["again" + std::to_string(i)] = i;
    step("grown again");
    tree.clear();
    tree["k31"] = 31;
    // Empties the object again by erasing its only key, so the growth below starts after a clear
    // and an erasure.
    tree.erase("k31");
    for (int i = 0; i < 12; ++i) tree["after clear" + std::to_string(i)] = i;
    step("cleared and grown");
    return steps;
}

TEST(OrderedMapTest, EditsLeaveTheTreeAsTheListDid) {
    expectSameSteps(edits<engine::Json>(), edits<Reference>());
}

TEST(OrderedMapTest, ReadingKeepsFirstPlaceAndLastValueOfARepeatedKey) {
    std::string large = "{";
    for (int i = 0; i < 30; ++i)
        large += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Repeats k3 twice and k29 once: k3 must stay fourth and read "third", and the object still
    // has thirty keys.
    large += R"("k3":"again","k29":"last","k3":"third"})";
    // A small object, a large one, and two large ones inside an array.
    for (const std::string& text :
         {std::string(R"({"b":1,"a":2,"b":3})"), large, "[" + large + "," + large + "]"}) {
        auto tree = engine::JsonReader::parse(text);
        ASSERT_TRUE(tree) << text;
        EXPECT_EQ(snapshot(*tree), snapshot(Reference::parse(text))) << text;
    }
}

template <typename J>
Steps treeOperations() {
    const J tree = numbered<J>(0, 12);
    J reordered = numbered<J>(6, 12);
    // Now runs k6 to k11 and then k0 to k5: the same pairs as `tree` in another order.
    reordered.update(numbered<J>(0, 6));
    J changed = tree;
    changed["k11"] = "x";
    // Each entry stores a result as text, whatever it is. Whether key order counts in == and <,
    // for instance, is settled by the reference. The last entry joins a found value and a default
    // into "3-1".
    Steps steps = {
        {"same keys in another order", std::to_string(tree == reordered)},
        {"order", std::to_string(tree < reordered) + std::to_string(reordered < tree)},
        {"copy", std::to_string(tree == J(tree))},
        {"flatten", snapshot(J::parse(R"({"b":{"y":1,"x":2},"a":[3]})").flatten().unflatten())},
        {"diff", J::diff(tree, changed).dump()},
        {"patch", snapshot(tree.patch(J::diff(tree, changed)))},
        {"from a map", snapshot(J(std::map<std::string, int>{{"b", 1}, {"a", 2}}))},
        {"to a map", std::to_string(tree.template get<std::map<std::string, int>>().size())},
        {"pointer", tree.at(nlohmann::json_pointer<std::string>("/k7")).dump()},
        {"value or default",
         std::to_string(tree.value("k3", -1)) + std::to_string(tree.value("no", -1))},
    };
    return steps;
}

TEST(OrderedMapTest, TreeOperationsAgreeWithTheList) {
    expectSameSteps(treeOperations<engine::Json>(), treeOperations<Reference>());
}

}  // namespace
