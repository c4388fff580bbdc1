// activities/word_spelling.h - activity 2: word spelling.
//
// Inside the play-area frame: the A-Z keyboard of the letter keyboard, the
// pulsing picture of one word and one invisible letter slot per character of
// the word. Each key press fills the next slot with the key's capital letter
// (an elastic pop and "Latter_%d.mp3"). When the typed text equals the word,
// ignoring case, the activity cheers ("Correct.mp3" 0.2 s later, the word's
// sound at 0.91 s) and replaces itself 1.11 s after the press by a new
// Phase_2 with the next word; a full-length wrong word empties the slots and
// plays "TryAgain.mp3". Every new scene draws a fresh order and advances the
// shared cursor phas_2_Value by one (wrapping at 26) before it picks its word.
//
// The slots stand at 506 + 65 j when the word fits on the monitor's screen
// that way; a longer word is spaced evenly and centred beside the picture,
// smaller if it must be, and its slots pop in to that scale.
//
// Two choices of ours: a space in the word ("Ice Cream", "Yo Yo") has no key,
// so its slot fills itself as soon as typing reaches it; and a key press
// that finds every slot filled (after the word is spelled, before the next
// scene) is ignored entirely.
//
// Family options: with read aloud the word is spoken, then its number of
// letters, each in its turn (one voice at a time, see play_area_frame.h);
// the first key press silences them, a wrong word is followed by the word
// again, and a tap on the picture says it again. With letter slots each
// empty slot shows a faint outline. With spelling help (for a child who
// cannot read) the word is followed by the letter to find next instead of
// the count, that letter is asked again after every key press, and once
// 4 s have passed after the last voice with no tap, its key glows until the
// next press; a wrong word is followed by the word and its first letter.
#pragma once

#include <string>

#include "activities/letter_keyboard.h"
#include "activities/play_area_frame.h"
#include "activities/question_order.h"

class Phase_2 : public PlayAreaFrame, public QuestionOrderMembers {
public:
    // Room for the word and its terminating zero (the longest word has 9).
    static constexpr int kWordCapacity = 16;

    Phase_2();
    // A new scene holding one Phase_2 layer.
    static engine::Scene* createScene();
    // A new autoreleased layer, or null if its creation fails.
    static Phase_2* create();

protected:
    // Keyboard, order, cursor advance, picture and letter slots.
    void buildContent() override;
    // Types every key hit, in A..Z order.
    void onKeyReleased(engine::KeyCode code) override;
    void onActivityTouch() override;
    // Letter slots switched on or off show or take away the outlines of the
    // empty slots at once; read aloud switched on says the word.
    void onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                const engine::FamilyOptions& now) override;

private:
    // Everything one key press does, for key i.
    void typeKey(int i);
    // Fills the slots of spaces that typing has reached (no key for them).
    void fillSpaces();
    // Shows letter slot t with `text`, with the elastic pop.
    void showSlot(int t, const std::string& text);
    // Empties every slot and the typed text after a wrong full-length word.
    void resetWord();
    // Correct sound, then the word's sound, then the next word's scene.
    void successSequence();
    // Letter slots: a faint outline under each letter's slot, at x[j].
    void addSlotOutlines(const float x[]);
    void removeSlotOutlines();
    // Read aloud: the word, then its number of letters.
    void sayWordAndLength();
    // Spelling help: the next letter's key (-1 once spelled), the letter
    // said in its turn, and the glow on its key after a pause.
    int nextLetterKey() const;
    void askNextLetter(double hintAfter = 4.0);
    void scheduleHint(double after);
    void showHint();
    void hideHint();
    static bool spellingHelpOn();
    // The word's own sound ("Latter_name_%d.mp3").
    std::string wordSound() const;
    // Writes the word's characters to the debug log, one "%c" each.
    void logWord() const;
    // Number of letters typed so far (held in the picture's tag).
    int typedCount() const;
    void setTypedCount(int count);

    engine::Sprite* key_sprites[letter_keyboard::kKeyCount] = {};
    engine::Sprite* picture = nullptr;
    char word_buffer[kWordCapacity] = {};
    engine::Label* letter_slots[kWordCapacity] = {};
    engine::Label* slot_outlines[kWordCapacity] = {};  // with the letter-slots option
    engine::Sprite* hint_glow = nullptr;               // with spelling help
    int hint_turn = 0;  // a scheduled glow counts only while this holds
    std::string typed_text;
    int word_count = 0;
    int word_index = 0;       // w: the index of the current word
    int word_length = 0;      // L: its number of characters, spaces included
    float slot_scale = 1.0f;  // the scale the slots pop in to (below 1 for long words)
};
