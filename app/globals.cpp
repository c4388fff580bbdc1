// app/globals.cpp - launch values of the shared state and the word tables.
#include "app/globals.h"

#ifndef TOVIMO_APP_ACTIVITY_CLASS_NAME
#error "TOVIMO_APP_ACTIVITY_CLASS_NAME must name the host activity class (JNI path)"
#endif

int WhichLevel = 3;
int get_rateus_item = 1;
float scale_view = 1.0f;
bool is_music_on = true;
int phas_2_Value = 0;
int setting_panel_open_mode = 0;
const int Set_Tag[19] = {3, 9, 7, 7, 9, 1, 4, 10, 4, 10, 1, 5, 2, 2, 6, 5, 5, 3, 10};

engine::SettingsStore* chack_lock = nullptr;
engine::SettingsStore* temp = nullptr;

PanelHandle<Baby_setting_panel> Mainscreen_setting;
PanelHandle<Setting_Playarea> setting_panelphase1;
PanelHandle<Setting_Playarea> setting_panelphase2;
PanelHandle<Setting_Playarea> setting_panelphase3;
PanelHandle<Setting_Playarea> setting_panelphase4;
PanelHandle<Setting_Playarea> setting_panelphase5;
PanelHandle<Setting_Playarea> setting_panelphase6;
PanelHandle<Setting_Playarea> setting_panelphase8;

const char* AppActivityClassName = TOVIMO_APP_ACTIVITY_CLASS_NAME;

const char* const Keyname[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                 "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

namespace {

// One word per letter of the alphabet.
constexpr const char* kLetterWords[26] = {
    "Apple", "Ball", "Cat",      "Dog",    "Elephant", "Frog",      "Grapes", "Hen",   "Ice Cream",
    "Jug",   "Kite", "Lion",     "Monkey", "Nose",     "Orange",    "Pot",    "Queen", "Rocket",
    "Sun",   "Tap",  "Umbrella", "Violin", "Well",     "Xylophone", "Yo Yo",  "Zebra"};

// The names of the numbers 1 to 20, as shown on screen.
constexpr const char* kNumberNames[20] = {"One",     "Two",       "Three",    "Four",     "Five",
                                          "Six",     "Seven",     "Eight",    "Nine",     "Ten",
                                          "Eleven",  "Twelve",    "Thirteen", "Fourteen", "Fifteen",
                                          "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty"};

}  // namespace

// The three letter tables are the same words under the names each activity uses.
const char* const (&Alphabate)[26] = kLetterWords;
const char* const (&Choise_String)[26] = kLetterWords;
const char* const (&Alphabate_Name)[26] = kLetterWords;
const char* const (&No)[20] = kNumberNames;
const char* const (&No_used)[20] = kNumberNames;
