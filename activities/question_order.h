// activities/question_order.h - the random order in which a quiz asks its
// questions.
//
// One implementation of the two random-order functions that the quiz
// activities (Phase_2, Phase_3, Phase_5, Phase_6, Phase_8) each expose as
// members, plus the order array they keep. Promises:
// - shuffle11 permutes the first `count` entries in place by rejection
//   sampling, drawing from engine::phoneRand() exactly as the phone's rand()
//   does, so a fresh process gives the phone's order. A count below 1 or a
//   null array leaves everything as it is, draws nothing and logs one line.
// - find returns 1 when the value is in the list, else 0.
// - The cursor helper never yields an index outside 0 .. count - 1.
//
// With the family option adaptive practice on, a quiz asks what the child
// is learning instead (pickNext, adaptNext): spaced repetition over the
// learning record (app/learning_record.h). The order array stays a
// permutation, so whatever a quiz reads from the entries after the cursor
// (the picture quiz's other pictures) stays distinct.
#pragma once

#include <vector>

#include "app/learning_record.h"

namespace question_order {

// Room of every `Rand_No_Create` array.
inline constexpr int kOrderCapacity = 100;

// Permutes values[0 .. count-1] into a random order: each position takes a
// not-yet-used index drawn with phoneRand() mod count, redrawn while used.
void shuffle11(int* values, int count);
// 1 when `value` occurs in `list`, else 0 (scans from the front).
int find(const std::vector<int>& list, int value);
// Fills values[0 .. count-1] with 0 .. count-1, shuffles them with shuffle11
// and logs each entry with "%d" (the first step of every quiz's build).
// `count` is clamped to kOrderCapacity.
void drawOrder(int* values, int count);
// `cursor` when it is a valid index below `count`, else 0: the wrap of the
// shared question cursor ("if it is count or more, set it to 0"), which also
// treats a negative cursor as 0 so that it can never index outside the order.
int wrapCursor(int cursor, int count);

// What the picker knows of one item.
struct Candidate {
    int strength = 0;        // 0 to learning::kMaxStrength
    int since = -1;          // questions since it was asked in this process; -1: not yet
    bool everAsked = false;  // the record has it
};
struct Choice {
    int item = -1;  // -1 only when there are no items
    // "new" (never asked), "review" (asked before this process only),
    // "missed" (last first answer wrong), "due" (its gap of 2^strength
    // questions is over), "early" (nothing was due: the nearest to due).
    const char* reason = "";
};
// The next item: new ones first, then the one longest overdue for its
// strength (the weaker first when as overdue), never `last` when there is
// another, nor `alsoAvoid` when there are two others. Ties are settled with
// phoneRand().
Choice pickNext(const std::vector<Candidate>& items, int last, int alsoAvoid = -1);
// With adaptive practice on: picks the next item of `activity`, puts it at
// order[cursor] (swapped with the entry that held it) and tells the record
// that it is asked. With it off, or a cursor outside the order, nothing.
void adaptNext(learning::Activity activity, int* order, int count, int cursor);
// With adaptive practice on, tells the record of an answer to the question
// asked (only the first answer counts).
void noteAnswer(learning::Activity activity, bool right);

}  // namespace question_order

// The members every quiz activity exposes: its order array and its own
// shuffle11 and find, which delegate to the single implementation above.
// Mix it into an activity class next to PlayAreaFrame.
class QuestionOrderMembers {
public:
    // Same as question_order::shuffle11.
    void shuffle11(int* values, int count) { question_order::shuffle11(values, count); }
    // Same as question_order::find.
    int find(const std::vector<int>& list, int value) const {
        return question_order::find(list, value);
    }

protected:
    // The shuffled order of the activity's questions (first `count` used).
    int Rand_No_Create[question_order::kOrderCapacity] = {};
};
