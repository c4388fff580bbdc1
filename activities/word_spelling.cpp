// activities/word_spelling.cpp - word spelling.
#include "activities/word_spelling.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/family_options.h"
#include "app/scene_helpers.h"
#include "engine/platform/keys.h"
#include "engine/render/text_measurer.h"
#include "engine/trace/trace.h"

namespace {

namespace kb = letter_keyboard;

constexpr int kWords = 26;
constexpr float kSlotX = 506.0f;
constexpr float kSlotStep = 65.0f;
constexpr float kSlotY = 539.0f;
// Least room between two neighbouring letters of a re-spaced word (their
// boxes), and between the ink of any two neighbouring letters.
constexpr float kSlotGap = 6.0f;
constexpr float kInkGap = 4.0f;

// Read aloud: the word once the previous word's own sound has ended (it
// starts 0.2 s before this scene and lasts up to 1.5 s), then its number of
// letters once the word has been said; neither before these times, and
// neither once the child has begun to type.
constexpr double kWordSpokenAt = 1.3;
constexpr double kCountSpokenAt = 2.9;
// The cheer waits this long after the word's last letter (with read aloud,
// until the letter has been said as well).
constexpr double kCheerDelay = 0.2;
// The word follows the cheer, and the next word's scene follows the word.
constexpr double kWordAfterCheer = 0.71;
constexpr double kNextWordAfter = 0.2;
// Spelling help: once the word has been said, the letter to find next; its
// key glows once kHintPause has passed after the last voice with no tap.
constexpr double kHintPause = 4.0;
constexpr const char* kHintGlow = "Spell_hint_glow.png";
// The glow stands behind the key, a little larger, and breathes.
constexpr float kHintGlowScale = 1.25f;
constexpr float kHintGlowBreath = 1.1f;
constexpr double kHintGlowBreathSeconds = 0.6;
// Letter slots: a faint line under each empty slot, drawn in the word's font
// and narrowed so that neighbouring lines stay apart.
constexpr const char* kSlotOutline = "_";
constexpr float kSlotOutlineWidth = 0.7f;
// A slate grey: 3.5:1 against the monitor's cream screen (graphics need
// 3:1), and still far lighter than the black letters.
constexpr engine::Color3B kSlotOutlineColour{128, 132, 150};

// Where the slots of a word stand and how large they are drawn.
struct SlotLayout {
    float x[Phase_2::kWordCapacity] = {};
    float scale = 1.0f;
};

// How one slot's capital is measured: its box's width, and its ink from the
// box's left edge (no ink for a space).
struct SlotMetrics {
    float width = 0.0f;
    engine::InkSpan ink;
    bool inked = false;
};

// True when the drawn letters, standing at x[], keep clear of each other:
// each letter's ink ends kInkGap before the next letter's ink begins (a
// space has none, so the letters on either side of it are compared).
bool inkKeepsClear(const SlotMetrics slots[], const float x[], int count) {
    bool seen = false;
    float lastRight = 0.0f;
    for (int j = 0; j < count; ++j) {
        if (!slots[j].inked) continue;
        const float boxLeft = x[j] - slots[j].width * 0.5f;
        if (seen && boxLeft + slots[j].ink.left < lastRight + kInkGap) return false;
        lastRight = boxLeft + slots[j].ink.right;
        seen = true;
    }
    return true;
}

// A word keeps the slots at 506 + 65 j when its letters, so placed, keep
// clear of each other (by their drawn ink) and their boxes stay on the
// screen. A longer or wider word is spaced evenly so that no two letters'
// boxes touch, and centred in the room between the picture and the screen's
// right edge on the same line; when that room is too small, its letters are
// drawn smaller.
SlotLayout layoutSlots(const SlotMetrics slots[], int count, float roomLeft, float roomRight) {
    SlotLayout out;
    bool fits = true;
    for (int j = 0; j < count; ++j) {
        out.x[j] = kSlotX + kSlotStep * static_cast<float>(j);
        const float half = slots[j].width * 0.5f;
        if (out.x[j] - half < roomLeft || out.x[j] + half > roomRight) fits = false;
    }
    if (count == 0 || (fits && inkKeepsClear(slots, out.x, count))) return out;

    // Neighbours' boxes kSlotGap apart, and their ink kInkGap apart where it
    // reaches past the box.
    float step = kSlotStep;
    for (int j = 1; j < count; ++j) {
        step = std::max(step, (slots[j - 1].width + slots[j].width) * 0.5f + kSlotGap);
        if (slots[j - 1].inked && slots[j].inked) {
            const float inkRight = slots[j - 1].ink.right - slots[j - 1].width * 0.5f;
            const float inkLeft = slots[j].ink.left - slots[j].width * 0.5f;
            step = std::max(step, inkRight - inkLeft + kInkGap);
        }
    }
    const float span =
        step * static_cast<float>(count - 1) + (slots[0].width + slots[count - 1].width) * 0.5f;
    out.scale = std::min(1.0f, (roomRight - roomLeft) / span);
    const float first =
        (roomLeft + roomRight - span * out.scale) * 0.5f + slots[0].width * 0.5f * out.scale;
    for (int j = 0; j < count; ++j) out.x[j] = first + step * out.scale * static_cast<float>(j);
    return out;
}

}  // namespace

Phase_2::Phase_2() : PlayAreaFrame({&setting_panelphase2, EndedTouchLog::XY}) {}

engine::Scene* Phase_2::createScene() {
    return scene_conventions::createSceneWith<Phase_2>("Phase_2");
}

Phase_2* Phase_2::create() {
    return engine::createNode<Phase_2>();
}

// Steps of the build: keyboard, fresh order, cursor + 1, picture, slots.
void Phase_2::buildContent() {
    kb::build(this, key_sprites);
    word_count = kWords;
    question_order::drawOrder(Rand_No_Create, word_count);
    phas_2_Value = question_order::wrapCursor(phas_2_Value + 1, word_count);

    word_index = Rand_No_Create[phas_2_Value];
    picture = createSprite(this, play_area::numbered(kb::kPictureImage, word_index + 1),
                           kb::kPicturePosition, 0, 1.0f, 1.0f);
    if (picture) {
        picture->runAction(play_area::pulseForever());
    } else {
        engine::log("Phase_2: the word picture could not be created; keys are ignored");
    }

    const char* word = Alphabate[word_index];
    word_length = std::min(static_cast<int>(std::strlen(word)), kWordCapacity - 1);
    std::memcpy(word_buffer, word, static_cast<std::size_t>(word_length));
    word_buffer[word_length] = '\0';
    logWord();

    // Each slot is measured as the capital that spelling it shows.
    SlotMetrics metrics[kWordCapacity] = {};
    for (int j = 0; j < word_length; ++j) {
        engine::Label* slot =
            engine::Label::createWithTTF(std::string(1, word_buffer[j]), kb::kFont, kb::kFontSize);
        letter_slots[j] = slot;
        if (!slot) continue;
        addChild(slot, 0);
        slot->setAnchorPoint({0.5f, 0.0f});
        slot->setColor(engine::colors::black);
        const char capital =
            static_cast<char>(std::toupper(static_cast<unsigned char>(word_buffer[j])));
        const std::string shown(1, capital);
        slot->setString(shown);
        metrics[j].width = slot->contentSize().width;
        metrics[j].inked = capital != ' ';
        if (metrics[j].inked) metrics[j].ink = engine::measureInk(kb::kFont, kb::kFontSize, shown);
        slot->setString(std::string(1, word_buffer[j]));
    }
    float roomLeft = play_area::kMonitorScreen.minX();
    if (picture) roomLeft = picture->position().x + picture->contentSize().width * 0.5f;
    const SlotLayout layout =
        layoutSlots(metrics, word_length, roomLeft + play_area::kWordMargin,
                    play_area::kMonitorScreen.maxX() - play_area::kWordMargin);
    slot_scale = layout.scale;
    for (int j = 0; j < word_length; ++j) {
        if (!letter_slots[j]) continue;
        letter_slots[j]->setPosition(layout.x[j], kSlotY);
        letter_slots[j]->setScaleX(slot_scale);
        letter_slots[j]->setScaleY(0.0f);
    }
    const engine::FamilyOptions options = familyOptions();
    if (options.letterSlots) addSlotOutlines(layout.x);
    setTypedCount(0);
    typed_text.clear();
    fillSpaces();
    if (options.spellingHelp) {
        readAloud(wordSound(), kWordSpokenAt);
        askNextLetter(kWordSpokenAt + kHintPause);
    } else if (options.readAloud) {
        sayWordAndLength();
    }
}

// The letter the word needs next, as its key's index (-1 when it is spelled).
int Phase_2::nextLetterKey() const {
    const int t = typedCount();
    if (t >= word_length) return -1;
    const int k = std::toupper(static_cast<unsigned char>(Alphabate[word_index][t])) - 'A';
    return k >= 0 && k < kb::kKeyCount ? k : -1;
}

// Spelling help: says the next letter in its turn and puts its key's glow
// off until kHintPause after the voices end (looked at first `hintAfter`
// seconds from now, once what waits to be said has begun).
void Phase_2::askNextLetter(double hintAfter) {
    hideHint();
    const int k = nextLetterKey();
    if (k < 0) return;
    readAloud(play_area::numbered("Latter_%d.mp3", k + 1));
    scheduleHint(hintAfter);
}

// The glow's turn comes `after` seconds from now; a voice still sounding
// then, or ended less than kHintPause before, puts it off again.
void Phase_2::scheduleHint(double after) {
    const int turn = ++hint_turn;
    play_area::runAfter(this, after, [this, turn] {
        if (turn != hint_turn) return;
        const double wait = play_area::voicesQuietAt() + kHintPause - engine::trace::clock();
        if (wait > 1e-4) return scheduleHint(wait);
        showHint();
    });
}

void Phase_2::showHint() {
    const int k = nextLetterKey();
    if (k < 0 || !key_sprites[k] || hint_glow) return;
    engine::Sprite* key = key_sprites[k];
    const float scale = key->scaleX() * kHintGlowScale;
    hint_glow =
        createSprite(this, kHintGlow, key->position(), key->localZOrder() - 1, scale, scale);
    if (!hint_glow) return;
    // Sized to the key, whatever the glow's own pixels.
    const engine::Size glow = hint_glow->contentSize();
    const engine::Size box = key->contentSize();
    if (glow.width > 0.0f && glow.height > 0.0f) {
        hint_glow->setScaleX(scale * box.width / glow.width);
        hint_glow->setScaleY(scale * box.height / glow.height);
    }
    const float sx = hint_glow->scaleX();
    const float sy = hint_glow->scaleY();
    hint_glow->runAction(engine::act::repeatForever(engine::act::seq(
        engine::act::scaleTo(kHintGlowBreathSeconds, sx * kHintGlowBreath, sy * kHintGlowBreath),
        engine::act::scaleTo(kHintGlowBreathSeconds, sx, sy))));
}

void Phase_2::hideHint() {
    ++hint_turn;
    if (hint_glow) hint_glow->removeFromParent();
    hint_glow = nullptr;
}

bool Phase_2::spellingHelpOn() {
    return familyOptions().spellingHelp;
}

// A faint outline under every slot that a letter will fill (none for a
// space), shown while its slot is empty.
void Phase_2::addSlotOutlines(const float x[]) {
    for (int j = 0; j < word_length; ++j) {
        if (word_buffer[j] == ' ') continue;
        engine::Label* outline =
            engine::Label::createWithTTF(kSlotOutline, kb::kFont, kb::kFontSize);
        slot_outlines[j] = outline;
        if (!outline) continue;
        addChild(outline, 0);
        outline->setAnchorPoint({0.5f, 0.0f});
        outline->setColor(kSlotOutlineColour);
        outline->setPosition(x[j], kSlotY);
        outline->setScaleX(slot_scale * kSlotOutlineWidth);
        outline->setScaleY(slot_scale);
    }
}

void Phase_2::removeSlotOutlines() {
    for (engine::Label*& outline : slot_outlines) {
        if (outline) outline->removeFromParent();
        outline = nullptr;
    }
}

void Phase_2::onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                     const engine::FamilyOptions& now) {
    PlayAreaFrame::onFamilyOptionsChanged(before, now);
    if (now.letterSlots && !before.letterSlots) {
        float x[kWordCapacity] = {};
        for (int j = 0; j < word_length; ++j)
            if (letter_slots[j]) x[j] = letter_slots[j]->position().x;
        addSlotOutlines(x);
        // Only the slots still empty show theirs.
        for (int j = 0; j < std::min(typedCount(), word_length); ++j)
            if (slot_outlines[j]) slot_outlines[j]->setVisible(false);
    }
    if (!now.letterSlots && before.letterSlots) removeSlotOutlines();
    if (now.spellingHelp && !before.spellingHelp && typedCount() < word_length) {
        readAloud(wordSound(), kSwitchedOnReadAt);
        askNextLetter(kSwitchedOnReadAt + kHintPause);
    } else if (now.readAloud && !before.readAloud && !now.spellingHelp &&
               typedCount() < word_length) {
        readAloud(wordSound(), kSwitchedOnReadAt);
    }
    if (!now.spellingHelp && before.spellingHelp) {
        hideHint();
        if (!now.readAloud) hushReadAloud();
    }
}

// The word ("Latter_name_%d.mp3"), then how many letters it has
// ("Number_name_%d.mp3"; a space is no letter), each in its turn.
void Phase_2::sayWordAndLength() {
    const int letters = static_cast<int>(
        std::count_if(word_buffer, word_buffer + word_length, [](char c) { return c != ' '; }));
    readAloud(wordSound(), kWordSpokenAt);
    readAloud(play_area::numbered("Number_name_%d.mp3", letters), kCountSpokenAt);
}

std::string Phase_2::wordSound() const {
    return play_area::numbered("Latter_name_%d.mp3", word_index + 1);
}

// A letter key on a keyboard plays the on-screen key of that letter.
void Phase_2::onKeyReleased(engine::KeyCode code) {
    const int letter = engine::letterIndex(code);
    if (letter >= 0 && letter < kb::kKeyCount) return tapOn(key_sprites[letter]);
    PlayAreaFrame::onKeyReleased(code);
}

// Every key whose box holds the touch is typed, in A..Z order. With read
// aloud, a tap on the picture says the word again.
void Phase_2::onActivityTouch() {
    bool typed = false;
    for (int i = 0; i < kb::kKeyCount; ++i) {
        if (isHit(key_sprites[i])) {
            typeKey(i);
            typed = true;
        }
    }
    if (!typed && picture && isHit(picture) && (readAloudOn() || spellingHelpOn())) {
        hushReadAloud();
        readAloud(wordSound());
        if (spellingHelpOn()) askNextLetter();
    }
}

// One key press: lock, flash, next slot, sound, then judge the word.
void Phase_2::typeKey(int i) {
    const int t = typedCount();
    if (t >= word_length) return;  // every slot is filled: nothing to type into
    const int n = i + 1;
    hideHint();
    lockTouches(0.5);
    flashPressedImage(key_sprites[i], play_area::numbered(kb::kKeyDownImage, n),
                      play_area::numbered(kb::kKeyUpImage, n));
    std::memcpy(word_buffer, Alphabate[word_index], static_cast<std::size_t>(word_length));
    logWord();

    showSlot(t, Keyname[i]);
    setTypedCount(t + 1);
    typed_text += Keyname[i];
    fillSpaces();
    engine::log("%s", typed_text.c_str());
    answerVoice(play_area::numbered("Latter_%d.mp3", n));

    if (strcasecmp(typed_text.c_str(), word_buffer) == 0) {
        // With read aloud the letter is heard to its end before the cheer.
        const double wait =
            voicesTakeTurns()
                ? std::max(kCheerDelay, play_area::voicesQuietAt() - engine::trace::clock())
                : kCheerDelay;
        play_area::runAfter(this, wait, [this] { successSequence(); });
        setParticle(this, play_area::kScreenCentre);
        engine::log("View_Compet");
    } else if (typedCount() >= word_length) {
        resetWord();
        answerVoice("TryAgain.mp3");
        // The word again after "Try again", and with spelling help its
        // first letter.
        if (readAloudOn() || spellingHelpOn()) readAloud(wordSound());
        if (spellingHelpOn()) askNextLetter();
    } else if (spellingHelpOn()) {
        askNextLetter();
    }
}

// A space has no key: once typing reaches a space slot it is filled at once,
// so typing the letters alone spells "Ice Cream" and "Yo Yo".
void Phase_2::fillSpaces() {
    for (int t = typedCount(); t < word_length && word_buffer[t] == ' '; t = typedCount()) {
        showSlot(t, " ");
        setTypedCount(t + 1);
        typed_text += ' ';
    }
}

// Sets slot t's text and pops its vertical scale from 0 with a bounce.
void Phase_2::showSlot(int t, const std::string& text) {
    if (t < 0 || t >= word_length || !letter_slots[t]) return;
    if (slot_outlines[t]) slot_outlines[t]->setVisible(false);
    letter_slots[t]->setString(text);
    letter_slots[t]->runAction(
        engine::act::easeElasticOut(engine::act::scaleTo(0.5, slot_scale), 0.5f));
}

// Hides every slot again (the letter just typed is never seen).
void Phase_2::resetWord() {
    typed_text.clear();
    for (int j = 0; j < word_length; ++j) {
        if (slot_outlines[j]) slot_outlines[j]->setVisible(true);
        if (!letter_slots[j]) continue;
        letter_slots[j]->stopAllActions();
        letter_slots[j]->setScaleY(0.0f);
    }
    setTypedCount(0);
    fillSpaces();
}

// "Correct.mp3" now, the word's sound 0.71 s later (with read aloud, once
// the cheer has ended), the next word 0.2 s after.
void Phase_2::successSequence() {
    answerVoice("Correct.mp3");
    const std::string word = wordSound();
    const double wait =
        voicesTakeTurns()
            ? std::max(kWordAfterCheer,
                       play_area::voicesQuietAt() + play_area::kVoiceGap - engine::trace::clock())
            : kWordAfterCheer;
    runAction(engine::act::seq(
        engine::act::delay(wait), engine::act::call([word] { play_area::playVoice(word); }),
        engine::act::delay(kNextWordAfter), engine::act::call([] {
            engine::Director::instance().replaceScene(Phase_2::createScene());
        })));
}

void Phase_2::logWord() const {
    for (int j = 0; j < word_length; ++j) engine::log("%c", word_buffer[j]);
}

int Phase_2::typedCount() const {
    return picture ? picture->tag() : word_length;
}

void Phase_2::setTypedCount(int count) {
    if (picture) picture->setTag(count);
}
