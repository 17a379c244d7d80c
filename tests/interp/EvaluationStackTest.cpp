/*
 * Covers the storage under the interpreter: the evaluation stack, the slots for locals, and
 * references to slots, arguments and array elements. Numbers travel in pooled VBox objects with a
 * manual reference count, so several tests follow one box from push to pop to recycling and look
 * at its count, address and value. The order of pushes and pops matters, because a popped box goes
 * back to the pool only at a later push. The pool is shared between tests, so its free count is
 * compared with an earlier reading.
 */
#include <gtest/gtest.h>

#include "engine/reflect/ClassBuilder.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/MyCalcStack.h"
#include "interp/runtime/MySlotVar.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/RefObj.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

struct Spot {
    int x = 0;
};

std::shared_ptr<VBox> int32Box(int32_t v) {
    auto box = ValueOnStack::MakeVBox(NumberType::INT32);
    box->v32 = v;
    return box;
}

TEST(EvaluationStackTest, PoppedBoxesReturnToThePoolOnlyAtTheNextCountedPush) {
    MyCalcStack stack;
    auto box = int32Box(1);
    stack.Push(box);
    HostObject popped = stack.Pop();
    // The popped box has no counted holder but is not yet in the pool, which is why pushing it
    // again below can still rescue it.
    EXPECT_EQ(box->refcount, 0);
    stack.Push(box);  // pushed back before being recycled: kept
    EXPECT_EQ(box->refcount, 1);
    stack.Pop();
    auto two = int32Box(2);  // taken first: the pool may hold boxes that earlier tests left
    auto before = ValueOnStack::poolCounters().free;
    stack.Push(two);
    // Pushing two is what hands the box popped earlier to the pool, hence exactly one more free.
    EXPECT_EQ(ValueOnStack::poolCounters().free, before + 1);
    EXPECT_THROW(MyCalcStack().Pop(), HostException);
}

TEST(EvaluationStackTest, NumbersHeldByEntriesBecomeBoxesOnlyWhenPoppedAsObjects) {
    MyCalcStack stack;
    VBox number(NumberOnStack::Int64, NumberType::INT64);
    // The value 2 to the power 40 does not fit in 32 bits, so a path that narrowed the number
    // would be noticed.
    number.v64 = 1LL << 40;
    stack.PushNumber(number);
    stack.PushObject(HostObject::text("x"));
    EXPECT_EQ(stack.NumberAt(0), nullptr) << "a text is no number";
    ASSERT_NE(stack.NumberAt(1), nullptr);
    EXPECT_EQ(stack.NumberAt(1)->v64, 1LL << 40);
    // Depth counts from the top: 0 is the text, 1 the number, and 2 lies below the last entry and
    // gives null instead of failing.
    EXPECT_EQ(stack.NumberAt(2), nullptr) << "past the bottom";
    stack.Drop();

    // Peeking makes the number a counted box in place; popping it leaves it to the pool.
    VBox* peeked = stack.Peek().box();
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(peeked->refcount, 1);
    EXPECT_EQ(peeked->type, NumberType::INT64);
    HostObject popped = stack.Pop();
    // Peek has already turned the number into a box, so Pop must return that box and not make a
    // second one.
    EXPECT_EQ(popped.box(), peeked);
    EXPECT_EQ(peeked->v64, 1LL << 40);
    EXPECT_EQ(stack.Count(), 0u);

    // A number popped without a peek comes out as a fresh box of its own type.
    VBox single(NumberOnStack::Double, NumberType::FLOAT);
    single.vDF = 0.5;
    stack.PushNumber(single);
    HostObject box = stack.Pop();
    ASSERT_NE(box.box(), nullptr);
    EXPECT_EQ(box.box()->BoxDefine().data(), HostObject(0.5f).data());
    EXPECT_THROW(stack.Pop(), HostException);
}

TEST(EvaluationStackTest, APoppedBoxStoredInASlotKeepsItsValue) {
    MyCalcStack stack;
    auto slots = std::make_shared<MySlotVar>();
    stack.Push(int32Box(42));
    slots->Store(0, stack.Pop());
    // The next push recycles the popped box and the one after reuses it.
    stack.Push(int32Box(0));
    stack.Push(int32Box(-9));
    // If the slot shared the popped box without counting it, the two later pushes could recycle it
    // and overwrite 42 with -9.
    EXPECT_EQ((*slots)[0].box()->v32, 42);
    EXPECT_EQ((*slots)[0].box()->refcount, 1);

    slots->Add(int32Box(5));
    RefObj ref(slots, 1);
    VBox* held = (*slots)[1].box();
    // Storing a number copies the value into the box already in the slot, so a reference taken
    // earlier sees 7.
    slots->Store(1, int32Box(7));
    ASSERT_EQ(ref.Get().box(), held);  // the slot kept its box
    EXPECT_EQ(held->v32, 7);
    slots->Store(1, nullptr);
    // Storing null resets the kept box to zero and does not remove it.
    EXPECT_EQ(held->v32, 0);
    // A boxed native number is a value type: it replaces the box.
    slots->Store(1, HostObject(int32_t{3}));
    EXPECT_EQ(ref.Get().data(), HostObject(int32_t{3}).data());
}

TEST(EvaluationStackTest, ValueTypesAreStoredAsCopies) {
    engine::TypeRegistry registry;
    registry.define<Spot>("Spot", "Test").valueType().field("x", &Spot::x);
    auto original = std::make_shared<Spot>();
    HostObject value = registry.handleOf(original);
    MySlotVar slots;
    slots.Store(0, value);
    original->x = 9;
    auto stored = slots[0].get<engine::ObjectHandle>()->lockAs<Spot>();
    // The handle was stored before x became 9, so reading 0 shows that the slot has its own copy.
    EXPECT_EQ(stored->x, 0);
}

TEST(EvaluationStackTest, ReferencesReachLocalsArgumentsAndElements) {
    auto slots = std::make_shared<MySlotVar>();
    for (int i = 0; i < 3; ++i) slots->AddObject(nullptr);
    RefObj local(slots, 5);
    EXPECT_TRUE(local.Get().isNull());
    // Three slots existed, and reading through index 5 extended them to six, with the new ones
    // null.
    EXPECT_EQ(slots->Count(), 6u);

    auto args = std::make_shared<RefObj::Arguments>(2);
    RefObj arg(args, 1);
    arg.Set(HostObject::text("a"));
    EXPECT_EQ(*(*args)[1].textValue(), "a");
    EXPECT_THROW(RefObj(args, 2).Get(), HostException);

    engine::TypeRegistry registry;
    NativeTypes types(registry);
    auto array = std::make_shared<HostArray>(*types.number(NumberType::BYTE), 2);
    RefObj element(array, 1);
    element.Set(int32Box(300));
    // A byte element keeps the low eight bits: 300 - 256 = 44.
    EXPECT_EQ(element.Get().data(), HostObject(uint8_t{44}).data());
    EXPECT_THROW(RefObj(array, -1).Set(HostObject(1)), HostException);
    auto texts = std::make_shared<HostArray>(types.string(), 1);
    EXPECT_THROW(texts->set(0, HostObject(1)), HostException);
}

TEST(EvaluationStackTest, ClearingReportsBoxesStillHeldElsewhere) {
    MySlotVar slots;
    auto shared = int32Box(1);
    slots.Add(shared);
    ++shared->refcount;  // held by a second place
    testing::internal::CaptureStdout();
    slots.ClearVBox();
    // One Add plus the extra count leaves a holder after the slots let go, and that is reported on
    // standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "not zero.\n");
    EXPECT_EQ(slots.Count(), 0u);
}

}  // namespace
