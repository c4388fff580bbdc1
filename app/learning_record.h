// app/learning_record.h - what the child has been asked and how it went, kept
// on the device, and the parents' view of it.
//
// Kept while the family option adaptive practice ("family_adaptive") is on,
// which is also when the quizzes pick their questions from it
// (activities/question_order.h); with it off (the phone's host and the
// scripted hosts) nothing is read, written or traced, so those runs are the
// same as without a record.
//
// Where: in the settings store beside the settings (engine/store), so the
// record has the store's guarantees on every backend: a crash or a kill
// leaves the old or the new file, a hostile or damaged file is set aside and
// the record starts fresh, two processes merge under the store's lock.
//
// Key layout, one integer key per item and one per day slot, all registered
// as the game's own keys with the LastWritten rule:
//   "learn_<activity>_<item>" (e.g. "learn_colours_3") packs the item's
//     latest question: bits 0-2 strength (0 to 7, see below), bit 3 whether
//     the first answer was right, bits 4-8 the seconds it took (0 to 31,
//     longer counts as 31), bits 9-15 how often it was asked (stops at 127),
//     bits 16-29 the day it was asked (1 + days since 2026-01-01, local
//     time). 0 means never asked.
//   "learn_day_<slot>" (slot = day mod 14) packs day * 2^17 + the seconds
//     played that day; a slot holding another day is an old day.
// Two processes merge per key, so nothing another process wrote to another
// item or day is ever lost; when both answer the same item (or play on the
// same day) between two saves, one of the two answers of that item (one of
// the two day totals) stays: the child is one child, so the overlap is small
// and the record stays whole. Start over writes only the keys that hold
// something; an answer that another running game gives to such an item
// before it has seen the Start over is dropped (that game then reads the
// cleared record), an answer to any other item is kept.
//
// Bounded: 82 item keys (26 letters, 10 numbers, 26 words, 10 colours, 10
// counts) and 14 day keys, under 5 KiB of store file, whatever the child
// plays. What goes first: an item keeps only its latest answer (older
// answers live on only in its strength and count), and a day older than 14
// days is written over by a new one. No names and no free text are kept,
// and nothing is sent anywhere.
//
// Strength: a first answer that is right moves it up one (to 7 at most), a
// wrong one back to 0. The picker asks an item of strength s again about
// 2^s questions later, so a known item comes back less and less often and
// a missed one soon.
//
// A stored value that cannot be a record (negative, or without a day or a
// count, or with a day past the field's range) gets one log line and reads
// as never asked; the item's next answer writes a fresh value over it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace learning {

enum class Activity { Letters, Numbers, Words, Colours, Counts };
inline constexpr int kActivityCount = 5;
inline constexpr Activity kActivities[kActivityCount] = {
    Activity::Letters, Activity::Numbers, Activity::Words, Activity::Colours, Activity::Counts};
// Days of play time kept.
inline constexpr int kDaysKept = 14;
inline constexpr int kMaxStrength = 7;

// "letters", "numbers", "words", "colours", "counts".
const char* name(Activity activity);
// Items of the activity: the size of its question order.
int itemCount(Activity activity);

// One item's latest question.
struct Item {
    int day = 0;  // 1 + days since 2026-01-01 when last asked; 0: never asked
    bool firstRight = false;
    int seconds = 0;   // from the question to its first answer
    int strength = 0;  // 0 to kMaxStrength
    int asked = 0;     // times asked (stops at 127)
};
int encode(const Item& item);
// False (item left as never asked) when `value` cannot be a record.
bool decode(int value, Item& item);

// Whether the record is kept and the quizzes adapt (the family option).
bool adaptive();

// The stored state of `item` of `activity` (never asked when out of range).
Item item(Activity activity, int item);
// Questions of `activity` asked in this process since `item` was last asked
// (1 for the one just before), or -1 when it was not asked in this process.
int questionsSince(Activity activity, int item);
// The item asked last in this process, or -1.
int lastAsked(Activity activity);
// While the last question is still unanswered, the item asked before it
// (the child may have seen both in a row: a quiz that moves on twice), else
// -1.
int askedBeforeAnOpenOne(Activity activity);

// `item` is asked now; `reason` says why it was picked (trace "learn",
// "picked"). Starts the clock of its first answer.
void asked(Activity activity, int item, const char* reason);
// An answer to the question asked last: only the first one counts (strength,
// count, day, seconds), it is stored and saved and traced ("learn",
// "answered"). Answers after the first, or without a question, do nothing.
void answered(Activity activity, bool right);

// The parents' view. How well an item is known, with a mark that does not
// depend on colour: "none" (never asked), "missed" (strength 0),
// "learning" (1 or 2), "known" (3 or more).
enum class Known { NotYet, Missed, Learning, Known };
Known known(const Item& item);
const char* mark(Known known);
struct ActivityProgress {
    Activity activity;
    std::vector<Item> items;  // by item index
};
std::vector<ActivityProgress> progress();
// Minutes played on each of the last kDaysKept days, oldest first; the last
// entry is today.
std::array<int, kDaysKept> minutesByDay();

// Start over: every item and day of the record back to never, and the
// level unlock locked again (app/level_unlock.h); saved and traced
// ("learn", "cleared"). Done whatever the family option.
void clearLearningRecord();

// Today as 1 + days since 2026-01-01 (local time). Tests set their own day;
// an empty function goes back to the wall clock.
int today();
void setDayClock(std::function<int()> clock);
// Forgets what this process asked (tests; the stored record stays).
void resetSession();

}  // namespace learning
