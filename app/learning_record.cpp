// The learning record in the settings store.
#include "app/learning_record.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <string>

#include "app/family_options.h"
#include "app/level_unlock.h"
#include "engine/director/director.h"
#include "engine/store/settings_store.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace learning {
namespace {

// Both tables are indexed by the enum value of Activity, so their order has to follow the enum.
// The names are part of the store keys: renaming one would leave the records kept under the old
// key unread.
constexpr int kItemCounts[kActivityCount] = {26, 10, 26, 10, 10};
constexpr const char* kNames[kActivityCount] = {"letters", "numbers", "words", "colours", "counts"};

// Bit fields of an item's value.
constexpr int kStrengthMask = 0x7;
// From the lowest bit up: strength in 3 bits, right in 1, seconds in 5, asked in 7, day in 14.
// That makes 30 bits, so a packed value never reaches the sign bit, and each maximum below is
// exactly what its field can hold.
constexpr int kRightBit = 1 << 3;
constexpr int kSecondsShift = 4;
constexpr int kMaxSeconds = 31;
constexpr int kAskedShift = 9;
constexpr int kMaxAsked = 127;
constexpr int kDayShift = 16;
constexpr int kMaxDay = (1 << 14) - 1;
// A day slot: day * 2^17 + seconds played.
constexpr int kDaySlotShift = 17;
// 86400 fits in the 17 low bits (up to 131071), and the largest day shifted above them still fits
// a positive int.
constexpr int kMaxDaySeconds = 24 * 60 * 60;
// A pause longer than this between two questions or answers is not play.
constexpr double kMaxPlayGap = 60.0;
// Days from 1970-01-01 to 2026-01-01.
constexpr long kEpochDay = 20454;

int index(Activity activity) {
    return static_cast<int>(activity);
}

std::string itemKey(Activity activity, int item) {
    return std::string("learn_") + kNames[index(activity)] + "_" + std::to_string(item);
}

std::string dayKey(int slot) {
    return "learn_day_" + std::to_string(slot);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long daysFromCivil(long y, long m, long d) {
    // Years are counted from March, so that a leap day falls at the end of its year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day of that March-based year, from 0. For 2026-01-01 the year is 2025, doy is 306 and doe
    // 9437, which gives 5 * 146097 + 9437 - 719468 = 20454, the value of kEpochDay.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The local calendar date as a day number, with 2026-01-01 as day 1. An earlier clock also gives
// 1, because decode() refuses day 0.
int wallDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 1;
    const long days = daysFromCivil(local.tm_year + 1900L, local.tm_mon + 1L, local.tm_mday);
    return static_cast<int>(std::clamp(days - kEpochDay + 1, 1L, static_cast<long>(kMaxDay)));
}

// What this process asked: per activity a question counter, the turn each
// item was last asked at, and the open question.
struct Session {
    int turn[kActivityCount] = {};
    std::map<int, int> askedAt[kActivityCount];
    // -1 means no item. Both lists need one -1 per activity: a missing one would be filled with 0,
    // which is a real item.
    int last[kActivityCount] = {-1, -1, -1, -1, -1};
    int beforeLast[kActivityCount] = {-1, -1, -1, -1, -1};
    bool open[kActivityCount] = {};
    double askedTime[kActivityCount] = {};
    // Play time of today not yet whole seconds, and the last event's time.
    double playSeconds = 0.0;
    // Negative until the first event, which therefore only starts the clock and adds no play time.
    double lastEvent = -1.0;
};

Session& session() {
    static Session s;
    return s;
}

std::function<int()>& dayClock() {
    static std::function<int()> clock;
    return clock;
}

double gameTime() {
    return engine::Director::instance().time();
}

// Adds the time since the last event to today's play when it was play.
void notePlay() {
    // A gap that is too long is dropped whole, not cut to the limit: events at 10 s, 25 s and 100
    // s add 15 s and then nothing. The last event is shared by all activities, so moving from one
    // to another counts as play too.
    Session& s = session();
    const double now = gameTime();
    if (s.lastEvent >= 0.0 && now > s.lastEvent && now - s.lastEvent <= kMaxPlayGap)
        s.playSeconds += now - s.lastEvent;
    s.lastEvent = now;
}

// Today's slot with the whole seconds gathered added.
void storePlay(engine::SettingsStore& store) {
    Session& s = session();
    const int whole = static_cast<int>(s.playSeconds);
    if (whole <= 0) return;
    // The fraction stays for the next call: of 12.7 s, 12 are stored and 0.7 kept.
    s.playSeconds -= whole;
    const int day = today();
    // The slots form a ring that is reused every kDaysKept days. A slot whose day part is not
    // today holds an older day, so its seconds are discarded and the count starts from 0. Saving
    // is left to the caller.
    const std::string key = dayKey(day % kDaysKept);
    const int value = store.getIntegerForKey(key, 0);
    const int seconds = (value >> kDaySlotShift) == day ? value & ((1 << kDaySlotShift) - 1) : 0;
    store.setIntegerForKey(key, (day << kDaySlotShift) | std::min(kMaxDaySeconds, seconds + whole));
}

bool inRange(Activity activity, int item) {
    const int a = index(activity);
    return a >= 0 && a < kActivityCount && item >= 0 && item < kItemCounts[a];
}

// Every key of the record is one of the game's own, known before the store
// reads the file (so a full file never drops them as foreign).
const bool kKeysRegistered = [] {
    engine::SettingsStore* store = engine::SettingsStore::instance();
    for (Activity activity : kActivities) {
        for (int i = 0; i < kItemCounts[index(activity)]; ++i)
            store->registerKey(itemKey(activity, i));
    }
    for (int slot = 0; slot < kDaysKept; ++slot) store->registerKey(dayKey(slot));
    return true;
}();

}  // namespace

const char* name(Activity activity) {
    const int a = index(activity);
    return a >= 0 && a < kActivityCount ? kNames[a] : "?";
}

int itemCount(Activity activity) {
    const int a = index(activity);
    return a >= 0 && a < kActivityCount ? kItemCounts[a] : 0;
}

// Clamping keeps an oversized number from spilling into the next field. Strength 2, right, 5 s,
// asked 3 times, day 10 packs to 2 + 8 + 80 + 1536 + 655360 = 656986.
int encode(const Item& item) {
    const int strength = std::clamp(item.strength, 0, kMaxStrength);
    const int seconds = std::clamp(item.seconds, 0, kMaxSeconds);
    const int asked = std::clamp(item.asked, 0, kMaxAsked);
    const int day = std::clamp(item.day, 0, kMaxDay);
    return strength | (item.firstRight ? kRightBit : 0) | (seconds << kSecondsShift) |
           (asked << kAskedShift) | (day << kDayShift);
}

// 0 is a valid value and means never asked. On false the item is left blank, since it is reset
// first and filled only after the checks.
bool decode(int value, Item& item) {
    item = Item{};
    if (value == 0) return true;
    const int day = value >> kDayShift;
    const int asked = (value >> kAskedShift) & kMaxAsked;
    // answered() writes a day and a count of at least 1, so a nonzero value lacking either did not
    // come from there.
    if (value < 0 || day < 1 || day > kMaxDay || asked < 1) return false;
    item.day = day;
    item.asked = asked;
    item.strength = value & kStrengthMask;
    item.firstRight = (value & kRightBit) != 0;
    item.seconds = (value >> kSecondsShift) & kMaxSeconds;
    return true;
}

bool adaptive() {
    return familyOptions().adaptive;
}

Item item(Activity activity, int item) {
    Item out;
    if (!inRange(activity, item)) return out;
    const std::string key = itemKey(activity, item);
    const int value = engine::SettingsStore::instance()->getIntegerForKey(key, 0);
    if (!decode(value, out)) {
        // Said once per value: a hostile value would otherwise be said at
        // every question.
        static std::map<std::string, int> said;
        // emplace leaves an existing entry alone, so at->second is still the value last reported
        // and a changed one is logged again.
        auto [at, fresh] = said.emplace(key, value);
        if (fresh || at->second != value) {
            at->second = value;
            engine::log("learning record: %s holds %d, which is no record; read as never asked",
                        key.c_str(), value);
        }
    }
    return out;
}

int questionsSince(Activity activity, int item) {
    if (!inRange(activity, item)) return -1;
    const Session& s = session();
    const auto& at = s.askedAt[index(activity)];
    const auto found = at.find(item);
    // 0 means the item is the latest question. Asked at turn 4 with the counter now at 7, it gives
    // 3; -1 means not asked in this session.
    return found == at.end() ? -1 : s.turn[index(activity)] - found->second;
}

int lastAsked(Activity activity) {
    return inRange(activity, 0) ? session().last[index(activity)] : -1;
}

int askedBeforeAnOpenOne(Activity activity) {
    if (!inRange(activity, 0)) return -1;
    const Session& s = session();
    return s.open[index(activity)] ? s.beforeLast[index(activity)] : -1;
}

void asked(Activity activity, int item, const char* reason) {
    if (!inRange(activity, item)) {
        engine::log("learning record: no item %d in %s", item, name(activity));
        return;
    }
    Session& s = session();
    const int a = index(activity);
    notePlay();
    s.turn[a] += 1;
    s.askedAt[a][item] = s.turn[a];
    // Has to run before last is overwritten. A question still open at this point is simply
    // replaced, and nothing is stored for it.
    s.beforeLast[a] = s.last[a];
    s.last[a] = item;
    s.open[a] = true;
    s.askedTime[a] = gameTime();
    // The strength traced is the stored one, from before this question is answered. The learning::
    // prefix is needed because the parameter hides the function item().
    engine::trace::emit(
        "learn", {{"op", engine::trace::str("picked")},
                  {"activity", engine::trace::str(name(activity))},
                  {"item", engine::trace::num(item)},
                  {"reason", engine::trace::str(reason ? reason : "")},
                  {"strength", engine::trace::num(learning::item(activity, item).strength)}});
}

void answered(Activity activity, bool right) {
    if (!inRange(activity, 0)) return;
    Session& s = session();
    const int a = index(activity);
    // Only the first answer to a question counts; later tries find it closed and change nothing.
    if (!s.open[a]) return;
    s.open[a] = false;
    notePlay();
    const int asked = s.last[a];
    Item now = item(activity, asked);
    now.day = today();
    now.firstRight = right;
    now.seconds = static_cast<int>(std::max(0.0, gameTime() - s.askedTime[a]));
    // One miss takes the strength back to 0, so it counts the right answers since the last miss,
    // up to kMaxStrength.
    now.strength = right ? std::min(kMaxStrength, now.strength + 1) : 0;
    now.asked = std::min(kMaxAsked, now.asked + 1);
    engine::SettingsStore* store = engine::SettingsStore::instance();
    store->setIntegerForKey(itemKey(activity, asked), encode(now));
    // Comes before save() so that one save covers both the item and the play time.
    storePlay(*store);
    store->save();
    engine::trace::emit("learn", {{"op", engine::trace::str("answered")},
                                  {"activity", engine::trace::str(name(activity))},
                                  {"item", engine::trace::num(asked)},
                                  {"right", engine::trace::boolean(right)},
                                  {"seconds", engine::trace::num(now.seconds)},
                                  {"strength", engine::trace::num(now.strength)}});
}

// Strength 0 on an asked item means its latest answer was wrong. One or two right answers in a row
// are Learning, three make it Known.
Known known(const Item& item) {
    if (item.asked == 0) return Known::NotYet;
    if (item.strength == 0) return Known::Missed;
    return item.strength < 3 ? Known::Learning : Known::Known;
}

const char* mark(Known known) {
    switch (known) {
        case Known::NotYet:
            return "none";
        case Known::Missed:
            return "missed";
        case Known::Learning:
            return "learning";
        case Known::Known:
            return "known";
    }
    return "none";
}

std::vector<ActivityProgress> progress() {
    std::vector<ActivityProgress> all;
    for (Activity activity : kActivities) {
        ActivityProgress one{activity, {}};
        for (int i = 0; i < itemCount(activity); ++i) one.items.push_back(item(activity, i));
        all.push_back(std::move(one));
    }
    return all;
}

// Oldest day first, today in the last place. Days without a matching slot stay 0.
std::array<int, kDaysKept> minutesByDay() {
    std::array<int, kDaysKept> minutes{};
    const int now = today();
    const engine::SettingsStore* store = engine::SettingsStore::instance();
    for (int back = 0; back < kDaysKept; ++back) {
        const int day = now - back;
        if (day < 1) break;
        const int value = store->getIntegerForKey(dayKey(day % kDaysKept), 0);
        // An empty slot, or one still holding a day from an earlier round of the ring, does not
        // match and is skipped.
        if (value < 0 || (value >> kDaySlotShift) != day) continue;
        const int seconds = std::min(kMaxDaySeconds, value & ((1 << kDaySlotShift) - 1));
        // Rounded to the nearest minute: 29 s gives 0, 89 s gives 1 and 90 s gives 2.
        minutes[static_cast<std::size_t>(kDaysKept - 1 - back)] = (seconds + 30) / 60;
    }
    return minutes;
}

void clearLearningRecord() {
    engine::SettingsStore* store = engine::SettingsStore::instance();
    // Only the keys that hold something: a key written here counts as
    // changed for every other game, which then keeps this value over its own.
    const auto clear = [store](const std::string& key) {
        constexpr int kAbsent = -1;
        // Two reads with different fallbacks tell an absent key from a stored -1: the absent one
        // gives -1 and then 0 and is skipped, the stored one gives -1 twice and is cleared.
        if (store->getIntegerForKey(key, kAbsent) != kAbsent ||
            store->getIntegerForKey(key, 0) != 0)
            store->setIntegerForKey(key, 0);
    };
    for (Activity activity : kActivities) {
        for (int i = 0; i < itemCount(activity); ++i) clear(itemKey(activity, i));
    }
    for (int slot = 0; slot < kDaysKept; ++slot) clear(dayKey(slot));
    level_unlock::lockLevels(*store);
    // The level screens of this game read the unlock from here too, and
    // keep it once they have seen it open.
    get_rateus_item = 1;
    store->save();
    // Also closes any open question and drops play time not yet stored, so a later answer cannot
    // bring either back into the cleared record.
    resetSession();
    engine::trace::emit("learn", {{"op", engine::trace::str("cleared")}});
}

// An installed clock replaces the wall clock and is held to the same range, so the day always fits
// its bit field.
int today() {
    const std::function<int()>& clock = dayClock();
    if (!clock) return wallDay();
    return std::clamp(clock(), 1, kMaxDay);
}

void setDayClock(std::function<int()> clock) {
    dayClock() = std::move(clock);
}

void resetSession() {
    // The day clock and the stored record are not touched; only what this process remembers starts
    // over.
    session() = Session{};
}

}  // namespace learning
